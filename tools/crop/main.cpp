// kt8-crop: the image screen's pick-and-save path without a window. The photo is read and made
// upright as the picker hands it over, placed in a crop view of the screen's size, moved by the
// crop view's own gesture handlers driven through real recognisers, and saved as a PNG.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/CropImage/ImageCropperView.h"
#include "app/IMageSelecetViewController.h"
#include "platform/device/DeviceModel.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/graphics/image_decode.h"
#include "platform/uikit/UIGestureRecognizer+Private.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "tools/common/CommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kt8-crop PHOTO --out FILE [--scale S] [--rotate RADIANS] [--pan DX,DY] [--model phone|pad]\n"
    "Frames PHOTO (PNG or JPEG) as the image screen does after a pinch to S, a twist by RADIANS and\n"
    "a drag by DX,DY points, in that order, and writes the framed part to FILE as a PNG.\n";

struct Request {
    fs::path photo, out;
    CGFloat scale = 1, rotation = 0;
    CGPoint pan = CGPointZero;
    kt8::DeviceModel model = kt8::DeviceModel::Phone;
};

std::optional<Request> parse(kt8::cli::Arguments& args) {
    Request request;
    while (!args.empty()) {
        const std::string word = args.take();
        if (!word.starts_with("--")) {
            if (!request.photo.empty()) return std::nullopt;
            request.photo = word;
            continue;
        }
        const auto value = args.valueOf(word);
        if (!value) {
            kt8::cli::fail(value.error());
            return std::nullopt;
        }
        const auto one = kt8::cli::parseNumberList(*value, 1);
        const auto two = kt8::cli::parseNumberList(*value, 2);
        if (word == "--out")
            request.out = *value;
        else if (word == "--scale" && one && (*one)[0] > 0)
            request.scale = CGFloat((*one)[0]);
        else if (word == "--rotate" && one)
            request.rotation = CGFloat((*one)[0]);
        else if (word == "--pan" && two)
            request.pan = CGPointMake(CGFloat((*two)[0]), CGFloat((*two)[1]));
        else if (word == "--model" && kt8::deviceModelNamed(*value))
            request.model = *kt8::deviceModelNamed(*value);
        else
            return std::nullopt;
    }
    if (request.photo.empty() || request.out.empty()) return std::nullopt;
    return request;
}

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

void placePhoto(ImageCropperView* cropView, const Request& request) {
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

int crop(const Request& request) {
    // Device paths are host paths here: the photo and the output live on the host.
    kt8::setDeviceRoot("/");
    const Ref<IMageSelecetViewController> screen =
        adopt(IMageSelecetViewController::alloc()->initWithNibName(nil, nil));
    const CGFloat width = kt8::traitsOf(request.model).screen.width;
    const Ref<ImageCropperView> cropView =
        adopt(ImageCropperView::alloc()->initWithFrame(CGRectMake(0, 130, width, 270)));
    cropView->reset();
    {
        // The picker hands the photo over in an event of its own: the photo as read goes with
        // that event's pool, once its upright copy is in the crop view.
        NSAutoreleasePool pool;
        UIImage* picked =
            UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(fs::absolute(request.photo).string()));
        if (!picked) return kt8::cli::fail(request.photo.string() + " " + whyNotPicked(request.photo));
        cropView->setImage(screen->fixOrientation(picked));
    }
    placePhoto(cropView.get(), request);

    cropView->finishCropping();
    UIImage* cropped = cropView->croppedImage();
    if (!cropped) return kt8::cli::fail("the framed part of the photo is empty: it lies wholly outside the frame");
    NSData* png = UIImagePNGRepresentation(cropped);
    std::string error;
    if (!png || !png->writeToFile(NSString::stringWithUTF8String(fs::absolute(request.out).string()), &error))
        return kt8::cli::fail("cannot write " + request.out.string() +
                              (png ? ": " + error : ": it could not be encoded"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kt8::cli::Arguments args(argc, argv, 1);
    const auto request = parse(args);
    if (!request) {
        std::cerr << kUsage;
        return 2;
    }
    NSAutoreleasePool pool;
    return crop(*request);
}
