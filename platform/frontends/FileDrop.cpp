/*
 * Holds one process-wide handler, empty until set, and calls it directly with each reported path.
 */
#include "platform/frontends/FileDrop.h"

namespace kt8 {

namespace {
FileDropHandler& handler() {
    static FileDropHandler h;
    return h;
}
}  // namespace

void setFileDropHandler(FileDropHandler h) { handler() = std::move(h); }

void reportFileDrop(const std::string& hostPath) {
    if (handler()) handler()(hostPath);
}

}  // namespace kt8
