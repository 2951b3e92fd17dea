#include "engine/base/Ref.h"

#include <algorithm>


namespace engine {

Ref::~Ref() = default;

void Ref::Retain() { ++_referenceCount; }

// A release past the last one cannot be caught here: the object is gone, and reading its count
// would read freed memory (the sanitizer build reports it). What is guarded is a destructor that
// retains and releases its own object on the way (a cleanup handing `this` around): the count
// stays far from zero while the object is destroyed, so it is not deleted a second time.
void Ref::Release() {
    if (--_referenceCount == 0) {
        _referenceCount = DESTROYING;
        delete this;
    }
}

Ref* Ref::Autorelease() {
    AutoreleasePool::Get().Add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::Get() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::Add(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::Drain() {
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* o : objects) o->Release();
}

bool AutoreleasePool::Contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
