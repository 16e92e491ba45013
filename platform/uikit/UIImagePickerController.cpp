/*
 * Shows the album grid as the root of a navigation stack and passes its outcomes to the delegate:
 * a tapped photo's path becomes a loaded image in an info dictionary, and Cancel becomes the
 * cancel call.
 */
#include "platform/uikit/UIImagePickerController.h"

#include "platform/uikit/PhotoAlbumViewController.h"

KT8_OBJC_CLASS_IMPL(UIImagePickerController, UINavigationController)

UIImagePickerController* UIImagePickerController::init() {
    const Ref<PhotoAlbumViewController> album = adopt(PhotoAlbumViewController::alloc()->initWithPicker(this));
    initWithRootViewController(album);
    navigationBar()->setTranslucent(NO);
    return this;
}

UIImagePickerControllerDelegate* UIImagePickerController::pickerDelegate() const {
    // Null both without a delegate and for one that does not implement the picker's interface, so
    // callers test it.
    return dynamic_cast<UIImagePickerControllerDelegate*>(delegate_.get());
}

void UIImagePickerController::pickPhotoAt(const std::string& devicePath) {
    // Drains on return: a delegate that keeps the photo must retain it.
    NSAutoreleasePool pool;
    UIImage* photo = UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(devicePath));
    if (!photo) return;  // the file went away or cannot be read: the picker stays open
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    info->setObject(photo, UIImagePickerControllerOriginalImage);
    if (UIImagePickerControllerDelegate* d = pickerDelegate()) d->imagePickerController(this, info);
}

void UIImagePickerController::cancel() {
    if (UIImagePickerControllerDelegate* d = pickerDelegate()) d->imagePickerControllerDidCancel(this);
}
