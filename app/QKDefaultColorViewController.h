/*
 * Declares the colour screen and the interface through which it reports picks. The screen keeps
 * the current colour in selectedColor, which loading, picking and saving all share, and passes
 * each change on to an optional delegate.
 */
#pragma once
#include "platform/uikit/UIViewController.h"

// Needed because the delegate interface names the controller before its class is defined.
class QKDefaultColorViewController;

class QKDefaultColorControllerDelegate {
public:
    virtual ~QKDefaultColorControllerDelegate() = default;
    // Called on each change in the picker, before anything is saved.
    virtual void defaultColorController(QKDefaultColorViewController* controller, UIColor* color) = 0;
};

// The "Use Color" tab: a colour picker filling the screen, "Save" to store the colour and
// "TurnOn"/"TurnOff" for colour mode.
class QKDefaultColorViewController : public UIViewController {
    KT8_OBJC_CLASS(QKDefaultColorViewController)
public:
    QKDefaultColorViewController* initWithNibName(NSString* nibName, NSObject* bundle);
    void loadView() override;
    void viewDidLoad() override;
    BOOL shouldAutorotateToInterfaceOrientation(NSInteger orientation) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    ~QKDefaultColorViewController() override;
    void pickerChanged(id sender);
    void switchChange();
    void saveSelecetColor();
    // Takes the colour as an argument and leaves selectedColor unchanged.
    void saveColorwithColor(UIColor* color);
    BOOL isSwitch();
    void getColorFromSetting();
    CGSize contentSizeForViewInPopover() const override;

    QKDefaultColorControllerDelegate* delegate() const { return _delegate; }
    // A plain pointer is stored, so whoever sets a delegate must clear it before that object is
    // destroyed.
    void setDelegate(QKDefaultColorControllerDelegate* delegate) { _delegate = delegate; }
    UIColor* selectedColor() const { return _selectedColor.get(); }
    void setSelectedColor(UIColor* color) { _selectedColor = color; }

private:
    QKDefaultColorControllerDelegate* _delegate = nullptr;  // not owned
    Ref<UIColor> _selectedColor;
};
