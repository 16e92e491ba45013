#pragma once
// The picker's only screen: one cell per photo of the album, each with a thumbnail made once
// when the photo first shows, named by the photo's file name, in rows that scroll as far as
// the album goes.
#include <map>
#include <string>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"

class UIImagePickerController;

class PhotoAlbumCell : public UIControl {
    KT8_OBJC_CLASS(PhotoAlbumCell)
public:
    PhotoAlbumCell* initWithPhoto(const std::string& devicePath, UIImage* thumbnail);
    const std::string& devicePath() const { return devicePath_; }
    void drawContent(kt8::gfx::Canvas& canvas) const override;

private:
    std::string devicePath_;
    Ref<UIImage> thumbnail_;
};

class PhotoAlbumViewController : public UIViewController {
    KT8_OBJC_CLASS(PhotoAlbumViewController)
public:
    PhotoAlbumViewController* initWithPicker(UIImagePickerController* picker);
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(BOOL animated) override;
    void cellTapped(id sender);
    void cancelTapped();

private:
    void refreshCells();

    WeakRef<UIImagePickerController> picker_;         // the picker owns this screen
    std::map<std::string, Ref<UIImage>> thumbnails_;  // by file name, made once
};
