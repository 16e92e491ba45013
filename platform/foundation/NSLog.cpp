#include "platform/foundation/NSLog.h"

#include "platform/runtime/runtime.h"

namespace kt8 {

namespace {
// The runtime lies below the log, so the log hands itself down when the library is loaded.
[[maybe_unused]] const bool runtimeLogsHere = (setRuntimeLogSink(&writeSystemLogLine), true);
}  // namespace

}  // namespace kt8
