/*
 * Turns a request to end into a flag and a readable eventfd, so that ordinary loops, not the
 * handler, do the shutting down. catchEndingSignals() creates the descriptor before installing the
 * handler that writes to it; loops poll it and ask endingSignal(), and dieOf() comes last. Once a
 * signal has come, nothing here drains the descriptor or clears the flag, so both stay set.
 */
#include "platform/device/EndingSignals.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace kt8::device {

namespace {

// Lock-free, so the handler may set it, on whichever thread the signal lands.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wake = -1;

void noteEndingSignal(int signal) {
    // write() may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    // Stored before the write, so a loop woken by the descriptor finds the signal.
    caught = signal;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    errno = savedErrno;
}

bool startedIgnoring(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void catchEndingSignals() {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    struct sigaction handler {};
    handler.sa_handler = noteEndingSignal;
    handler.sa_flags = SA_RESTART;
    sigfillset(&handler.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        if (signal == SIGTERM || !startedIgnoring(signal)) ::sigaction(signal, &handler, nullptr);
}

std::optional<int> endingSignal() {
    const int signal = caught;
    return signal ? std::optional<int>(signal) : std::nullopt;
}

int endingSignalDescriptor() { return wake; }

std::string signalName(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

void dieOf(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    // A blocked signal would stay pending in raise() instead of killing, so it is unblocked first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace kt8::device
