/*
 * Checks who owns a reference-counted object as RefPtr copies, moves, resets and adopts it,
 * reading the count while the object lives and a destructor-bumped counter once it may be gone.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/base/RefPtr.h"
#include "engine/base/Ref.h"

using engine::Ref;
using engine::RefPtr;

namespace {

class Counted : public Ref {
public:
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    ~Counted() override { ++*_destroyed; }

private:
    // Not owned; it must outlive the object, whose destructor writes through it.
    int* _destroyed;
};

TEST(RefPtrTest, HoldsOneReferenceThroughCopiesMovesAndResets) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);  // the creator's reference
    {
        RefPtr<Counted> a(object);
        EXPECT_EQ(object->GetReferenceCount(), 2u);
        RefPtr<Counted> b = a;
        EXPECT_EQ(object->GetReferenceCount(), 3u);
        RefPtr<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->GetReferenceCount(), 3u);
        // Resetting to the object already held must not free it on the way.
        a.Reset(object);
        c = a;
        EXPECT_EQ(object->GetReferenceCount(), 3u);
        c = nullptr;
        // Only a and the creator still hold the object: b was emptied by the move and c by the
        // null assignment.
        EXPECT_EQ(object->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtrTest, AdoptTakesOverTheCreatorsReference) {
    int destroyed = 0;
    {
        RefPtr<Counted> a = RefPtr<Counted>::Adopt(new Counted(&destroyed));
        // Adopting adds no reference, unlike the constructor above, which took the count from 1 to
        // 2, so leaving the scope frees the object.
        EXPECT_EQ(a->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtrTest, LastHolderFreesTheObject) {
    int destroyed = 0;
    RefPtr<Counted> a;
    {
        auto* object = new Counted(&destroyed);
        a.Reset(object);
        object->Release();  // the creator lets go: the RefPtr is the only holder
    }
    EXPECT_EQ(destroyed, 0);
    RefPtr<Counted> b;
    b = std::move(a);
    EXPECT_EQ(destroyed, 0);
    // The move left a empty, so this drops the last reference.
    b.Reset();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
