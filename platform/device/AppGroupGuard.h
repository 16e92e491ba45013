#pragma once
// Ends the apps' process groups when the device ends without ending them itself: killed with
// SIGKILL, or crashed. The kernel ties an app's own process to the device (its parent-death
// signal), but not what the app starts in turn; so the device forks a small guard that outlives
// it. The device tells the guard each group it starts and each it has ended, over a socket whose
// other end only the device holds; when that end closes, for whatever reason, the guard kills the
// groups it still knows of and exits. The guard sits in a process group of its own and ignores
// the signals a terminal sends, so the signal that ends the device does not end it first.
//
// The device forgets a group only after killing it and before collecting its leader: until the
// leader is collected its id cannot be taken by another group, so the guard never kills a
// stranger's group that happens to reuse the number.
#include <sys/types.h>

#include <cstddef>

#include "platform/foundation/Result.h"
#include "platform/wire/Descriptor.h"

namespace kt8::device {

class AppGroupGuard {
public:
    // How many groups the guard keeps at once; the device starts no more apps than that.
    static constexpr std::size_t kCapacity = 1024;

    // Forks the guard. Without one (the fork failed) `watch` says why no app can be started.
    AppGroupGuard();
    // Closes the device's end, which sends the guard off, and collects it.
    ~AppGroupGuard();
    AppGroupGuard(const AppGroupGuard&) = delete;
    AppGroupGuard& operator=(const AppGroupGuard&) = delete;

    // The guard is to end this group should the device end first; fails when it cannot be told.
    Result<void> watch(pid_t group);
    // The device has ended the group itself.
    void forget(pid_t group);

private:
    bool tell(pid_t record);

    pid_t guard_ = -1;
    wire::Descriptor toGuard_;
    std::size_t watched_ = 0;
};

}  // namespace kt8::device
