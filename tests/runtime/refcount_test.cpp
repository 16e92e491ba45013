// Reference counting: owning handles, autorelease pools, and parents owning their children.
#include <vector>

#include "tests/support/PlatformTest.h"

namespace {

// Counts its own destruction so a test sees exactly when the last reference went.
class Tracked : public NSObject {
public:
    // The counter is kept by reference, so it must outlive the object; the tests declare it ahead
    // of their handles.
    explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++destroyed_; }

private:
    int& destroyed_;
};

}  // namespace

TEST(Ref, CopiesRetainAndTheLastHandleReleases) {
    int destroyed = 0;
    // adopt takes over the reference a new object starts with, so the count stays at 1.
    Ref<Tracked> owner = adopt(new Tracked(destroyed));
    EXPECT_EQ(owner->retainCount(), 1u);
    {
        Ref<Tracked> copy = owner;
        Ref<NSObject> widened = copy;
        EXPECT_EQ(owner->retainCount(), 3u);
        // A move hands the reference over without touching the count and leaves its source empty.
        Ref<Tracked> moved = std::move(copy);
        EXPECT_EQ(owner->retainCount(), 3u);
        EXPECT_FALSE(copy);
    }
    EXPECT_EQ(owner->retainCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    owner = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(AutoreleasePool, ReleasesItsObjectsWhenItEnds) {
    int destroyed = 0;
    Ref<Tracked> kept = adopt(new Tracked(destroyed));
    {
        NSAutoreleasePool outer;
        (new Tracked(destroyed))->autorelease();
        // The extra retain is paired with a release that waits for the outer pool, so kept stays
        // at 2 until that pool ends.
        kept->retain()->autorelease();
        {
            NSAutoreleasePool inner;
            (new Tracked(destroyed))->autorelease();
        }
        // Autoreleased objects go to the innermost pool, so ending inner destroys one object and
        // leaves the outer pool's work pending.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(kept->retainCount(), 2u);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(kept->retainCount(), 1u);
}

TEST(AutoreleasePool, ObjectsAutoreleasedWhileDrainingAreReleasedToo) {
    int destroyed = 0;
    // Its destruction hands one more object to the pool that is draining it.
    class Chained : public Tracked {
    public:
        Chained(int& destroyed, Tracked* next) : Tracked(destroyed), next_(next) {}
        // Passes on the one reference to next_ instead of releasing it. This runs in the middle of
        // a drain, so a pool that walked just the objects it held at the start would leave next_
        // alive.
        ~Chained() override { next_->autorelease(); }

    private:
        Tracked* next_;
    };
    {
        NSAutoreleasePool pool;
        (new Chained(destroyed, new Tracked(destroyed)))->autorelease();
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(Ref, AParentKeepsItsChildrenAlive) {
    // Owns its children as a view owns its subviews.
    class Parent : public Tracked {
    public:
        using Tracked::Tracked;
        // Building a Ref from a raw pointer retains, unlike adopt, so the caller still has its own
        // reference to release.
        void add(NSObject* child) { children_.emplace_back(child); }

    private:
        std::vector<Ref<NSObject>> children_;
    };
    int destroyed = 0;
    Ref<Parent> parent = adopt(new Parent(destroyed));
    Tracked* child = new Tracked(destroyed);
    parent->add(child);
    EXPECT_EQ(child->retainCount(), 2u);

    child->release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(child->retainCount(), 1u);
    // Destroying the parent destroys its vector of handles, which drops the child's last
    // reference; both destructors count.
    parent = nullptr;
    EXPECT_EQ(destroyed, 2);
}

namespace {

// What a delegate protocol looks like: an interface an object takes on beside NSObject.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void heard() = 0;
};

class TrackedListener : public Tracked, public Listener {
public:
    using Tracked::Tracked;
    void heard() override {}
};

}  // namespace

TEST(WeakRef, SeesTheObjectWhileItLivesAndNothingOnceItHasGone) {
    int destroyed = 0;
    Ref<TrackedListener> owner = adopt(new TrackedListener(destroyed));
    const WeakRef<Tracked> weak = owner.get();
    // The Listener part is a second base with a pointer of its own, so the weak reference has to
    // find the object behind it and still give back the Listener pointer.
    const WeakRef<Listener> asListener = static_cast<Listener*>(owner.get());
    const WeakRef<Tracked> copy = weak;
    EXPECT_EQ(weak.get(), owner.get());
    EXPECT_EQ(asListener.get(), static_cast<Listener*>(owner.get()));
    EXPECT_EQ(owner->retainCount(), 1u) << "a weak reference must not keep its object";

    owner = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(asListener.get(), nullptr);
    // lock gives an owning handle, which is empty once the object has gone.
    EXPECT_FALSE(weak.lock());
}

TEST(WeakRef, IsAlreadyEmptyWhileTheObjectIsBeingDestroyed) {
    // Looks at a weak reference to itself from its own destructor, as a callback made during
    // teardown would.
    class SelfWatcher : public NSObject {
    public:
        explicit SelfWatcher(bool& sawItself) : sawItself_(sawItself) {}
        // self_ itself is still a live member here, but it must already read as null, so weak
        // references have to be cleared before the destructor body starts.
        ~SelfWatcher() override { sawItself_ = self_.get() != nullptr; }
        WeakRef<SelfWatcher> self_;

    private:
        bool& sawItself_;
    };
    // Starts as true so that the test fails if the destructor does not run.
    bool sawItself = true;
    auto* watcher = new SelfWatcher(sawItself);
    // A weak reference does not retain, so the single release below still destroys the object.
    watcher->self_ = watcher;
    watcher->release();
    EXPECT_FALSE(sawItself);
}

TEST(WeakRef, OfSomethingThatIsNoObjectHoldsNothing) {
    struct PlainListener : Listener {
        void heard() override {}
    } plain;
    // plain lives on the stack and has no NSObject part, so there is no lifetime to follow and the
    // reference stays empty.
    EXPECT_EQ(WeakRef<Listener>(&plain).get(), nullptr);
    EXPECT_EQ(WeakRef<NSObject>(nullptr).get(), nullptr);
}
