// kt8-crop: the image screen's pick-and-save path without a window. The photo is read and made
// upright as the picker hands it over, placed in a crop view of the screen's size, moved by the
// crop view's own gesture handlers driven through real recognisers, and saved as a PNG.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/CropImage/ImageCropperView.h"
#include "app/IMageSelecetViewController.h"
#include "platform/deviceimage/DeviceModel.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/image_decode.h"
#include "platform/uikit/UIGestureRecognizer+Private.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "tools/crop/CropCommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "kt8-crop";

template <class Recognizer>
Recognizer* recognizerOf(UIView* view) {
    for (const Ref<UIGestureRecognizer>& r : view->gestureRecognizers())
        if (auto* wanted = dynamic_cast<Recognizer*>(r.get())) return wanted;
    return nullptr;
}

// A whole gesture as the toolkit reports it: begun at rest, changed to its total, ended there.
template <class Recognizer, class Value, class SetTotal>
void play(Recognizer* recognizer, Value rest, Value total, SetTotal setTotal) {
    setTotal(recognizer, rest);
    UIGestureRecognizerPrivate::setState(recognizer, UIGestureRecognizerStateBegan);
    setTotal(recognizer, total);
    UIGestureRecognizerPrivate::setState(recognizer, UIGestureRecognizerStateChanged);
    UIGestureRecognizerPrivate::setState(recognizer, UIGestureRecognizerStateEnded);
}

void placePhoto(ImageCropperView* cropView, const kt8::CropRequest& request) {
    UIImageView* imageView = cropView->imageView();
    if (request.scale != 1)
        play(recognizerOf<UIPinchGestureRecognizer>(imageView), CGFloat(1), request.scale,
             [](UIPinchGestureRecognizer* r, CGFloat s) { r->setScale(s); });
    if (request.rotation != 0)
        play(recognizerOf<UIRotationGestureRecognizer>(imageView), CGFloat(0), request.rotation,
             [](UIRotationGestureRecognizer* r, CGFloat a) { r->setRotation(a); });
    if (request.pan.x != 0 || request.pan.y != 0)
        play(recognizerOf<UIPanGestureRecognizer>(imageView), CGPointZero, request.pan,
             [cropView](UIPanGestureRecognizer* r, CGPoint t) { r->setTranslation(t, cropView); });
}

// Read again only to say why: a picture too large to read names its size and the limit.
std::string whyNotPicked(const fs::path& photo) {
    std::string contents;
    if (!kt8::readWholeFile(photo, kt8::gfx::kMostPictureFileBytes, contents))
        return "cannot be read (missing, unreadable or larger than 256 MB)";
    return kt8::gfx::whyNotDecodable({reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()});
}

int crop(const kt8::CropRequest& request) {
    // Device paths are host paths here: the photo and the output live on the host.
    kt8::setDeviceRoot("/");
    const Ref<IMageSelecetViewController> screen =
        adopt(IMageSelecetViewController::alloc()->initWithNibName(nil, nil));
    const auto width = CGFloat(kt8::traitsOf(request.model.value_or(kt8::DeviceModel::Phone)).screen.width);
    const Ref<ImageCropperView> cropView =
        adopt(ImageCropperView::alloc()->initWithFrame(CGRectMake(0, 130, width, 270)));
    cropView->reset();
    {
        // The picker hands the photo over in an event of its own: the photo as read goes with
        // that event's pool, once its upright copy is in the crop view.
        NSAutoreleasePool pool;
        UIImage* picked =
            UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(fs::absolute(request.photo).string()));
        if (!picked) return kt8::cli::fail(kName, request.photo.string() + " " + whyNotPicked(request.photo));
        cropView->setImage(screen->fixOrientation(picked));
    }
    placePhoto(cropView.get(), request);

    cropView->finishCropping();
    UIImage* cropped = cropView->croppedImage();
    if (!cropped)
        return kt8::cli::fail(kName, "the framed part of the photo is empty: it lies wholly outside the frame");
    NSData* png = UIImagePNGRepresentation(cropped);
    std::string error;
    if (!png || !png->writeToFile(NSString::stringWithUTF8String(fs::absolute(request.out).string()), &error))
        return kt8::cli::fail(
            kName, "cannot write " + request.out.string() + (png ? ": " + error : ": it could not be encoded"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App command(kt8::kCropAbout, kName);
    kt8::CropRequest request;
    kt8::addCropOptions(command, request);
    if (const auto ended = kt8::cli::parse(command, argc, argv)) return *ended;
    NSAutoreleasePool pool;
    return crop(request);
}
