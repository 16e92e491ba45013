/*
 * Shows the saved photos as a grid of square cells and reports the chosen one to the picker. Each
 * time the view is about to appear, refreshCells lists the folder and builds the cells anew,
 * taking thumbnails from thumbnails_ by file name and decoding only those it lacks. A cell carries
 * its photo's device path, which cellTapped hands to the picker. Both tap handlers do nothing once
 * the picker can no longer be reached.
 */
#include "platform/uikit/PhotoAlbumViewController.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceFiles.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/thumbnail.h"
#include "platform/runtime/methods.h"
#include "platform/uikit/ImageDrawing.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIKitBridge.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"

KT8_OBJC_CLASS_IMPL(PhotoAlbumCell, UIControl)
KT8_OBJC_CLASS_IMPL(PhotoAlbumViewController, UIViewController)
KT8_OBJC_METHOD(PhotoAlbumViewController, cellTapped, "cellTapped:")
KT8_OBJC_METHOD(PhotoAlbumViewController, cancelTapped, "cancelTapped")

namespace {

constexpr CGFloat kCellGap = 2;
constexpr CGFloat kThumbnailPoints = 80;

// Judges by the name alone and ignores case, so "A.JPG" passes; whether the file holds a picture
// shows only when its thumbnail is made.
bool isPhotoFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

// The photo upright, filling a square and cut at its longer sides, at device pixels. The photo
// is decoded only as large as the square needs (a camera's 108-megapixel photo at an eighth),
// and the square is cut from its stored pixels and shown under its orientation.
UIImage* makeThumbnail(const std::string& devicePath) {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // In device pixels: 80 points at a scale of 2 make a square of 160.
    const int side = static_cast<int>(kThumbnailPoints * scale);
    UIImage* photo = UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(devicePath), side);
    const auto pixels = photo ? photo->CGImage()->pixels() : nullptr;
    std::optional<kt8::gfx::Bitmap> square = pixels ? kt8::gfx::squareThumbnail(*pixels, side) : std::nullopt;
    // Null tells refreshCells that the file could not be read as a picture or cut to a square.
    if (!square) return nullptr;
    return UIImage::imageWithCGImage(kt8::gfx::Picture::holding(std::move(*square)), scale, photo->imageOrientation());
}

}  // namespace

PhotoAlbumCell* PhotoAlbumCell::initWithPhoto(const std::string& devicePath, UIImage* thumbnail) {
    // The cell starts with no size; refreshCells gives it its frame.
    initWithFrame(CGRectZero);
    devicePath_ = devicePath;
    thumbnail_ = thumbnail;
    // Scripts find a photo by this label, so it must stay the bare file name.
    setAccessibilityLabel(NSString::stringWithUTF8String(std::filesystem::path(devicePath).filename().string()));
    return this;
}

void PhotoAlbumCell::drawContent(kt8::gfx::Canvas& canvas) const {
    // The grey lies under the photo and shows wherever the photo is transparent; the dark veil of
    // a pressed cell comes last, over both.
    canvas.fillRect(kt8::toGfx(bounds()), {0.9, 0.9, 0.92, 1});
    kt8::drawImageUpright(canvas, thumbnail_.get(), bounds());
    if (isHighlighted()) canvas.fillRect(kt8::toGfx(bounds()), {0, 0, 0, 0.3});
}

PhotoAlbumViewController* PhotoAlbumViewController::initWithPicker(UIImagePickerController* picker) {
    initWithNibName(nil, nil);
    picker_ = picker;
    setTitle("Saved Photos"_ns);
    return this;
}

void PhotoAlbumViewController::loadView() {
    const Ref<UIScrollView> grid =
        adopt(UIScrollView::alloc()->initWithFrame(UIScreen::mainScreen()->applicationFrame()));
    grid->setBackgroundColor(UIColor::whiteColor());
    grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(grid);
}

void PhotoAlbumViewController::viewDidLoad() {
    const Ref<UIBarButtonItem> cancel = adopt(UIBarButtonItem::alloc()->initWithTitle(
        "Cancel"_ns, UIBarButtonItemStylePlain, this, sel_registerName("cancelTapped")));
    navigationItem()->setRightBarButtonItem(cancel);
}

void PhotoAlbumViewController::viewWillAppear(BOOL) { refreshCells(); }

void PhotoAlbumViewController::refreshCells() {
    // Whatever is not a regular file inside the device makes no thumbnail, and is not offered.
    std::vector<std::filesystem::path> photos;
    const auto names = kt8::DeviceFiles::current().list(kt8::kSavedPhotosFolder);
    // A folder that cannot be listed leaves `photos` empty, and the grid then shows no cells.
    if (names)
        for (const std::string& name : *names)
            if (isPhotoFile(name)) photos.emplace_back(name);

    auto* grid = static_cast<UIScrollView*>(view());
    // Walks a copy of the list, since removing a view changes the grid's own list during the loop.
    for (const Ref<UIView>& old : std::vector<Ref<UIView>>(grid->subviews())) old->removeFromSuperview();
    const CGFloat width = grid->bounds().size.width;
    // At least three columns, however narrow the grid, which also keeps the divisor below from
    // being zero. A width of 320 gives 3 columns and, after four gaps of 2, cells of 104; 768
    // gives 8 columns of 93.75.
    const int columns = std::max(3, static_cast<int>(width / 90));
    const CGFloat side = (width - kCellGap * CGFloat(columns + 1)) / CGFloat(columns);
    int index = 0;
    for (const std::filesystem::path& name : photos) {
        const std::string devicePath = std::string(kt8::kSavedPhotosFolder) + "/" + name.string();
        auto found = thumbnails_.find(name.string());
        if (found == thumbnails_.end()) {
            // The pool ends with this block, so what decoding one photo autoreleases is let go
            // before the next is read. The thumbnail has to enter thumbnails_ before that.
            NSAutoreleasePool pool;
            UIImage* thumbnail = makeThumbnail(devicePath);
            // Skipped before `index` advances, so it leaves no hole in the grid.
            if (!thumbnail) continue;  // not a picture after all; it is not offered
            found = thumbnails_.emplace(name.string(), thumbnail).first;
        }
        const Ref<PhotoAlbumCell> cell = adopt(PhotoAlbumCell::alloc()->initWithPhoto(devicePath, found->second.get()));
        // With 3 columns, index 4 is row 1, column 1; cells of 104 then put its corner at (108,
        // 108).
        const int row = index / columns, column = index % columns;
        cell->setFrame(CGRectMake(kCellGap + CGFloat(column) * (side + kCellGap),
                                  kCellGap + CGFloat(row) * (side + kCellGap), side, side));
        cell->addTarget(this, sel_registerName("cellTapped:"), UIControlEventTouchUpInside);
        grid->addSubview(cell);
        ++index;
    }
    // Rounds up so that a part-filled last row counts: 7 photos in 3 columns make 3 rows, and
    // cells of 104 a content height of 320. No photos make no rows.
    const int rows = (index + columns - 1) / columns;
    grid->setContentSize(CGSizeMake(width, kCellGap + CGFloat(rows) * (side + kCellGap)));
}

void PhotoAlbumViewController::cellTapped(id sender) {
    UIImagePickerController* picker = picker_.get();
    if (auto* cell = dynamic_cast<PhotoAlbumCell*>(sender); cell && picker) picker->pickPhotoAt(cell->devicePath());
}

void PhotoAlbumViewController::cancelTapped() {
    if (UIImagePickerController* picker = picker_.get()) picker->cancel();
}
