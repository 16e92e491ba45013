#pragma once
// The photo picker: the device's saved-photos album as a grid of thumbnails under a navigation
// bar with "Cancel". A tap on a photo hands it to the delegate.
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/uikit/UINavigationController.h"

enum UIImagePickerControllerSourceType : NSInteger {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

// The key of the picked photo, as it was stored, in the delegate's info dictionary.
inline NSString* const UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage"_ns;

class UIImagePickerController;

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerController(UIImagePickerController*, NSDictionary*) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController*) {}
};

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
};

class UIImagePickerController : public UINavigationController {
    KT8_OBJC_CLASS(UIImagePickerController)
public:
    UIImagePickerController* init();

    NSInteger sourceType() const { return sourceType_; }
    void setSourceType(NSInteger sourceType) { sourceType_ = sourceType; }
    // Not owned; it must adopt UIImagePickerControllerDelegate to hear anything.
    NSObject* delegate() const { return delegate_.get(); }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }

    // From the album grid.
    void pickPhotoAt(const std::string& devicePath);
    void cancel();

private:
    UIImagePickerControllerDelegate* pickerDelegate() const;

    NSInteger sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    WeakRef<NSObject> delegate_;
};
