/*
 * Manual reference counting: an object deletes itself when Release brings its count to zero, and
 * the pool owes one Release for each Autorelease until Drain.
 */
#include "engine/Ref.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::Retain() { ++_referenceCount; }

void Ref::Release() {
    if (_referenceCount == 0) {
        Log("engine", "release of a dead object");
        return;
    }
    if (--_referenceCount == 0) delete this;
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
    // Swapped out first, so objects autoreleased by destructors during the loop wait for the next
    // drain instead of changing the vector being walked.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* o : objects) o->Release();
}

bool AutoreleasePool::Contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
