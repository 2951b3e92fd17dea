#pragma once
// A strong reference to a reference-counted engine object: retains what it is given, releases it
// when reset, reassigned or destroyed. Holding a node in a RefPtr keeps it alive after its parent
// removes it, which is what the hand-written Retain/Release pairs did.
#include <cstddef>
#include <utility>

namespace engine {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Retains `object`: the caller's own reference (or the pool's) stays where it was.
    explicit RefPtr(T* object) : _object(object) {
        if (_object) _object->Retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    ~RefPtr() { Reset(); }

    // Takes over a reference the caller already holds (the one `new` gives) without retaining,
    // so that a freshly made object needs no Release to balance it.
    static RefPtr Adopt(T* object) {
        RefPtr held;
        held._object = object;
        return held;
    }

    RefPtr& operator=(const RefPtr& other) {
        Reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(_object, std::exchange(other._object, nullptr));
            if (old) old->Release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the object already held
    // never frees it.
    void Reset(T* object = nullptr) {
        if (object) object->Retain();
        T* old = std::exchange(_object, object);
        if (old) old->Release();
    }

    T* Get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    bool operator==(const T* object) const { return _object == object; }
    bool operator!=(const T* object) const { return _object != object; }

private:
    T* _object = nullptr;
};

}  // namespace engine
