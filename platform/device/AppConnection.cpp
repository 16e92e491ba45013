#include "platform/device/AppConnection.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace kt8::device {

AppConnection::AppConnection(wire::Descriptor socket, wire::ScreenPixels screen)
    : channel_(std::move(socket)), screen_(screen) {}

AppConnection::~AppConnection() {
    if (buffer_) ::munmap(buffer_, bufferBytes_);
}

void AppConnection::read(const std::function<void(const wire::ToDevice&)>& onMessage) {
    (void)channel_.flush();
    while (channel_.open()) {
        auto received = channel_.receive();
        if (!received) break;
        if (const auto* buffer = std::get_if<wire::toDevice::FrameBuffer>(&received->message))
            takeFrameBuffer(*buffer, std::move(received->descriptor));
        else if (const auto* frame = std::get_if<wire::toDevice::Frame>(&received->message))
            takeFrame(*frame);
        else
            onMessage(received->message);
    }
}

void AppConnection::takeFrameBuffer(const wire::toDevice::FrameBuffer& buffer, wire::Descriptor descriptor) {
    if (bufferFd_) return;
    // Each surface holds a screen of the app's; one larger than the device's shows nowhere.
    if (!wire::fitsScreen(buffer.width, buffer.height, screen_)) return;
    struct stat info;
    if (::fstat(descriptor.get(), &info) != 0 || info.st_size <= 0) return;
    // A buffer that cannot hold the surfaces of the screen it was made for is not what this app
    // says it is.
    const auto bytes = static_cast<std::size_t>(info.st_size);
    const auto surface = wire::frameBytes(buffer.width, buffer.height, buffer.width * 4, bytes);
    if (!surface || *surface > bytes / wire::toDevice::FrameBuffer::kSurfaces) return;
    // Were the app to shrink its buffer later, reading the lost end would kill the device with a
    // bus error; a buffer that cannot be sealed against shrinking is not taken.
    if (::fcntl(descriptor.get(), F_ADD_SEALS, F_SEAL_SHRINK) != 0) return;
    const std::size_t mappedBytes = *surface * wire::toDevice::FrameBuffer::kSurfaces;
    void* mapped = ::mmap(nullptr, mappedBytes, PROT_READ, MAP_SHARED, descriptor.get(), 0);
    if (mapped == MAP_FAILED) return;
    bufferFd_ = std::move(descriptor);
    buffer_ = static_cast<std::uint8_t*>(mapped);
    bufferBytes_ = mappedBytes;
    surfaceBytes_ = *surface;
}

// The frame is taken where it lies: the surface it names becomes the one shown.
void AppConnection::takeFrame(const wire::toDevice::Frame& frame) {
    if (buffer_ && frame.surface < wire::toDevice::FrameBuffer::kSurfaces &&
        wire::fitsScreen(frame.width, frame.height, screen_) &&
        wire::frameBytes(frame.width, frame.height, frame.stride, surfaceBytes_)) {
        if (auto view =
                gfx::Bitmap::over(buffer_ + frame.surface * surfaceBytes_, frame.width, frame.height, frame.stride)) {
            lastFrame_ = std::move(view);
            ++framesShown_;
            changes_[framesShown_ % kRememberedFrames] = {lastFrame_->width(), lastFrame_->height(), frame.damage};
        }
    }
    (void)channel_.send(wire::toApp::FrameShown{frame.serial});
}

std::optional<gfx::Damage> AppConnection::changesBetween(std::uint32_t from, std::uint32_t to) const {
    if (from == 0 || from > to || to > framesShown_ || framesShown_ - from >= kRememberedFrames) return std::nullopt;
    const FrameChange& last = changes_[to % kRememberedFrames];
    gfx::Damage damage(last.width, last.height);
    // Frame `from` itself must have been of this size too, or nothing drawn since is known.
    for (std::uint32_t n = from; n <= to; ++n) {
        const FrameChange& change = changes_[n % kRememberedFrames];
        if (change.width != last.width || change.height != last.height) return std::nullopt;
        if (n == from) continue;
        for (const wire::PixelArea& a : change.damage)
            damage.add({double(a.x), double(a.y), double(a.width), double(a.height)});
    }
    return damage;
}

}  // namespace kt8::device
