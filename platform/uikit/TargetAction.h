#pragma once
// Sends an action message the way controls and recognisers do: to a method that takes the sender,
// or to one that takes nothing.
#include "platform/runtime/runtime.h"

namespace kt8 {

// False when the target has no such method. The target is kept for the time of the call, as its
// action may let go of the last other reference to it.
bool sendAction(SEL action, id target, id sender);

// What a control or a recogniser sends: the target is not kept, and one that has gone is sent
// nothing.
struct TargetAction {
    WeakRef<NSObject> target;
    SEL action = nullptr;

    bool sendFrom(id sender) const { return sendAction(action, target.get(), sender); }
};

}  // namespace kt8
