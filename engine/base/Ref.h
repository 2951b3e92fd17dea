#pragma once
// Reference counting for engine objects. A new object starts with one reference owned by its
// creator; `Autorelease` hands that reference to the pool, which drops it after the current frame.
#include <cstddef>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void Retain();
    void Release();
    Ref* Autorelease();
    unsigned GetReferenceCount() const { return _referenceCount; }

private:
    static constexpr unsigned DESTROYING = 1u << 30;
    unsigned _referenceCount = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& Get();
    void Add(Ref* object);
    // Releases every object handed over since the last drain. Objects autoreleased while
    // draining go to the next drain.
    void Drain();
    bool Contains(const Ref* object) const;
    size_t Size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Creates a T with `new`, autoreleased, the way scene nodes are normally made.
template <class T, class... Args>
T* Create(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    object->Autorelease();
    return object;
}

}  // namespace engine
