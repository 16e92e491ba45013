/*
 * Looks the action up on the target's class, picks the call by the length of its type encoding,
 * and answers true once the message has been sent.
 */
#include "platform/uikit/TargetAction.h"

namespace kt8 {

bool sendAction(SEL action, id target, id sender) {
    if (!target || !action) return false;
    const objc_method* method = kt8_findMethod(object_getClass(target), action);
    if (!method) return false;
    const Ref<NSObject> keep(target);
    // "v@:" takes nothing; "v@:@" takes the sender.
    if (normalizedEncoding(method_getTypeEncoding(method)).size() > 3)
        objc_msgSend<void>(target, action, sender);
    else
        objc_msgSend<void>(target, action);
    return true;
}

}  // namespace kt8
