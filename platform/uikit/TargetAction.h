#pragma once
// Sends an action message the way controls and recognisers do: to a method that takes the sender,
// or to one that takes nothing.
#include "platform/runtime/runtime.h"

namespace kt8 {

// False when the target has no such method.
bool sendAction(SEL action, id target, id sender);

}  // namespace kt8
