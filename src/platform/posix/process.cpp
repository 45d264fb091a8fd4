/*
 * Process-level hooks on POSIX: giving heap memory back through glibc, an immediate exit that
 * still flushes stdio, and termination signals turned into a call on the Qt event loop. The signal
 * handler only writes one byte into a pipe. A QSocketNotifier on the read end then runs the
 * handler from the event loop, where any code may run.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace kvc::platform {
namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the event loop through the pipe.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void TrimWorkingSet() {
    // A padding of zero keeps no spare bytes at the top of the heap.
    malloc_trim(0);
}

void EndProcessNow(int code) {
    // _exit skips stdio's own flushing, so every open output stream is flushed first.
    std::fflush(nullptr);
    ::_exit(code);
}

void OnTerminationRequest(std::function<void()> handler) {
    // A second call, or a failed pipe, returns with nothing installed. The pipe is non-blocking so
    // the signal handler never waits on a full pipe.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [handler = std::move(handler)] {
                         char buffer[16];
                         // Drains every pending byte, so signals that arrive together lead to a
                         // single handler call.
                         while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
                         }
                         handler();
                     });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace kvc::platform
