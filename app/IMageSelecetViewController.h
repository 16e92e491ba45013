#pragma once
#include "app/CropImage/ImageCropperView.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIViewController.h"

// The "Use Image" tab: pick a photo from the album, frame it in the crop view, save the framed
// part as the keyboard's background picture, and turn image mode on and off.
class IMageSelecetViewController : public UIViewController,
                                   public UIImagePickerControllerDelegate,
                                   public UINavigationControllerDelegate {
    KT8_OBJC_CLASS(IMageSelecetViewController)
public:
    IMageSelecetViewController* initWithNibName(NSString* nibName, NSObject* bundle);
    void viewDidLoad() override;
    void imageCroperViewStep();
    void initImagePicker();
    void imagePickerController(UIImagePickerController* picker, NSDictionary* info) override;
    void imagePickerControllerDidCancel(UIImagePickerController* picker) override;
    void saveSelecetColor();
    void saveSuccess();
    void switchChange();
    BOOL isSwitch();
    void didReceiveMemoryWarning() override;
    // The picture itself when it is stored upright; otherwise a new upright copy (autoreleased).
    UIImage* fixOrientation(UIImage* image);

    UIImagePickerController* picker_library_() const { return _picker_library_.get(); }
    void setPicker_library_(UIImagePickerController* picker) { _picker_library_ = picker; }
    ImageCropperView* imageCropperView() const { return _imageCropperView.get(); }
    void setImageCropperView(ImageCropperView* view) { _imageCropperView = view; }

private:
    Ref<UIImagePickerController> _picker_library_;
    Ref<ImageCropperView> _imageCropperView;
};
