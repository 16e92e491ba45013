#pragma once
// Typing: what a responder that takes typed text answers to, and the process's keyboard as the
// toolkit sees it. The toolkit tells the keyboard when such a responder becomes or stops being
// its window's first responder and when the interface turns; the keyboard sends it key presses.
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIInterfaceOrientation.h"

class UIResponder;

// Implemented by responders (such as text views) beside their responder class.
class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    virtual BOOL hasText() const = 0;
    virtual void insertText(NSString* text) = 0;
    // Removes the character before the caret; nothing when there is none.
    virtual void deleteBackward() = 0;
};

namespace kt8 {

class KeyboardService {
public:
    virtual ~KeyboardService() = default;
    // `input` is a responder that is also a UIKeyInput.
    virtual void keyInputDidBegin(UIResponder* input) = 0;
    virtual void keyInputDidEnd(UIResponder* input) = 0;
    virtual void interfaceDidTurn(UIInterfaceOrientation orientation) = 0;
    virtual void keyInputCaretDidMove(UIResponder* input) {}
};

// The keyboard layer installs its service once per process; it is not owned and must outlive
// every responder. Nothing is installed in a process without a keyboard.
void setKeyboardService(KeyboardService* service);
KeyboardService* keyboardService();

}  // namespace kt8
