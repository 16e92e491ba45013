/*
 * Runs the photo tab from picking to saving. The picker's callback makes the photo upright and
 * gives it to the crop view; Save has the crop view render the framed part and writes it as a PNG
 * to the shared picture path. The mode button changes a key in the settings file and is
 * independent of the picture. viewDidLoad must create the bar buttons before it adjusts them.
 */
#include "app/IMageSelecetViewController.h"

#include "app/ScreenChrome.h"
#include "app/SettingsFileWriter.h"
#include "platform/cg/CGImage.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "shared/Keytint8Files.h"

KT8_OBJC_CLASS_IMPL(IMageSelecetViewController, UIViewController)
KT8_OBJC_METHOD(IMageSelecetViewController, initImagePicker, "initImagePicker")
KT8_OBJC_METHOD(IMageSelecetViewController, saveSelecetColor, "saveSelecetColor")
KT8_OBJC_METHOD(IMageSelecetViewController, switchChange, "switchChange")

IMageSelecetViewController* IMageSelecetViewController::initWithNibName(NSString* nibName, NSObject* bundle) {
    if (!UIViewController::initWithNibName(nibName, bundle)) return nullptr;
    setTitle("Keytint 8"_ns);
    return this;
}

void IMageSelecetViewController::viewDidLoad() {
    UIViewController::viewDidLoad();

    CAGradientLayer* gradient = CAGradientLayer::layer();
    gradient->setFrame(view()->bounds());
    gradient->setColors(kt8app::backgroundGradientColors());
    // Index 0 puts the gradient behind the layers of the subviews added later.
    view()->layer()->insertSublayer(gradient, 0);

    navigationController()->setTitle("Use Image"_ns);
    navigationController()->navigationBar()->setBarTintColor(kt8app::barTintColor());
    kt8app::addSaveAndModeButtons(this, sel_registerName("saveSelecetColor"), sel_registerName("switchChange"));

    imageCroperViewStep();

    UIButton* choose = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button spans 50 to 150 vertically and the crop view starts at 130. Being added later,
    // the button lies in front where they overlap.
    choose->setFrame(CGRectMake(85, 50, 150, 100));
    choose->setTitle("ChoosePicture"_ns, UIControlStateNormal);
    choose->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    choose->addTarget(this, sel_registerName("initImagePicker"), UIControlEventTouchUpInside);
    view()->addSubview(choose);

    // Save stays off until a photo has been picked.
    navigationItem()->rightBarButtonItem()->setEnabled(NO);
    // The button is created with the "TurnOn" title, so it needs changing only when image mode is
    // already on.
    if (isSwitch()) navigationItem()->leftBarButtonItem()->setTitle(kt8app::kTurnOff);
}

void IMageSelecetViewController::imageCroperViewStep() {
    // A repeated call replaces the crop view, and the old one must leave the view tree or it would
    // stay visible under the new one.
    if (_imageCropperView) {
        _imageCropperView->removeFromSuperview();
        _imageCropperView = nullptr;
    }
    const CGFloat width = view()->bounds().size.width;
    _imageCropperView = adopt(ImageCropperView::alloc()->initWithFrame(CGRectMake(0, 130, width, 270)));
    _imageCropperView->layer()->setBorderWidth(1.0f);
    _imageCropperView->layer()->setBorderColor(UIColor::greenColor()->CGColor());
    _imageCropperView->setup();
    view()->addSubview(_imageCropperView.get());
}

void IMageSelecetViewController::initImagePicker() {
    // The picker is created on first use and kept for later picks.
    if (!_picker_library_) {
        _picker_library_ = adopt(UIImagePickerController::alloc()->init());
        _picker_library_->setSourceType(UIImagePickerControllerSourceTypeSavedPhotosAlbum);
        _picker_library_->setDelegate(this);
    }
    presentViewController(_picker_library_.get(), YES, nullptr);
}

void IMageSelecetViewController::imagePickerController(UIImagePickerController* picker, NSDictionary* info) {
    navigationItem()->rightBarButtonItem()->setEnabled(YES);
    UIImage* image = static_cast<UIImage*>(info->objectForKey(UIImagePickerControllerOriginalImage));
    // Clears the moves, zoom and turn of the previous photo first, since setImage places the new
    // one by its frame.
    _imageCropperView->reset();
    // The completion holds the screen and the picture until it has run.
    const Ref<IMageSelecetViewController> screen(this);
    const Ref<UIImage> picked(image);
    picker->dismissViewControllerAnimated(
        YES, [screen, picked] { screen->_imageCropperView->setImage(screen->fixOrientation(picked.get())); });
}

void IMageSelecetViewController::imagePickerControllerDidCancel(UIImagePickerController* picker) {
    // Cancelling leaves the current photo and the state of the Save button as they were.
    picker->dismissViewControllerAnimated(YES, [] {});
}

void IMageSelecetViewController::saveSelecetColor() {
    // Renders into croppedImage, which is read on the next line; a photo that cannot be cropped
    // leaves null there.
    _imageCropperView->finishCropping();
    UIImage* cropped = _imageCropperView->croppedImage();
    // Nothing to write means nothing was saved; the person is told so instead of "Save Success",
    // and any earlier background picture stays as it was.
    if (!cropped) {
        kt8app::showSaveFailed(
            "The photo could not be cropped: it lies wholly outside the frame or could not be read."_ns);
        return;
    }
    NSData* png = UIImagePNGRepresentation(cropped);
    NSString* path = NSString::stringWithFormat(kKT8PicturePathFormat, kKT8PictureFolder);
    std::string error;
    // The write is attempted only when encoding succeeded, so the error text is filled only in
    // that case; the message below makes the same distinction.
    if (!png || !png->writeToFile(path, &error)) {
        kt8app::showSaveFailed(NSString::stringWithFormat("Could not write the background picture %@ (%s)."_ns, path,
                                                          png ? error.c_str() : "it could not be encoded"));
        return;
    }
    saveSuccess();
}

void IMageSelecetViewController::saveSuccess() { kt8app::showSaveSuccess(); }

void IMageSelecetViewController::switchChange() { kt8app::toggleModeKey(this, kKT8ImageModeKey); }

// The presence of the key means on, whatever value it holds. A missing or unreadable file counts
// as off.
BOOL IMageSelecetViewController::isSwitch() {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(kKT8SettingsPath)) return NO;
    NSDictionary* settings = NSDictionary::dictionaryWithContentsOfFile(kKT8SettingsPath);
    return settings && settings->valueForKey(kKT8ImageModeKey) ? YES : NO;
}

void IMageSelecetViewController::didReceiveMemoryWarning() { UIViewController::didReceiveMemoryWarning(); }
