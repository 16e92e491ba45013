#pragma once
// SIGTERM, SIGINT and SIGHUP ask the device to end, and it ends as it would by itself: its loops
// notice, its apps are ended, its log line is written, and only then does it die of the signal,
// so that whoever started it sees why it ended. SIGPIPE is ignored: what nobody reads any more is
// dropped, and the device, its log file and its script go on.
//
// A handler only notes the signal and makes a descriptor readable, which the loops that wait on
// descriptors watch beside their apps.
#include <optional>
#include <string>

namespace kt8::device {

// Installs the handlers. SIGINT and SIGHUP stay ignored when the device was started ignoring them,
// as a program started in the background or under nohup is.
void catchEndingSignals();
// The signal that asked the device to end, once one has.
std::optional<int> endingSignal();
// Readable once a signal has asked the device to end; -1 when none is caught.
int endingSignalDescriptor();
// "SIGTERM" and the like.
std::string signalName(int signal);
// Dies of `signal` as an uncaught one kills, once the device has ended all else.
[[noreturn]] void dieOf(int signal);

}  // namespace kt8::device
