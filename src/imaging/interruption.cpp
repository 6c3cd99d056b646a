#include "imaging/interruption.h"

#include <QByteArray>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "imaging/temporary_directory.h"

namespace {

// Fixed slots: the cleaning thread reads them without allocating.
std::mutex guarding;
std::array<QByteArray, 32> guarded;

// The handler only wakes the cleaning thread: it may run in any thread, in
// the middle of anything, where little else is safe.
int wakeUp[2] = {-1, -1};

void onInterruption(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &number, 1);
}

[[noreturn]] void cleanUpAndExit(int signal) {
    const std::lock_guard lock(guarding);  // held to the end: no guard comes or goes meanwhile
    for (const QByteArray& path : guarded)
        if (!path.isEmpty()) ::unlink(path.constData());
    removeTemporaryDirectoriesOfThisProcess();
    std::_Exit(128 + signal);
}

}  // namespace

void installInterruptionCleanup() {
    if (::pipe2(wakeUp, O_CLOEXEC) != 0) return;
    std::thread([] {
        unsigned char number = 0;
        ssize_t got = 0;
        do got = ::read(wakeUp[0], &number, 1);
        while (got < 0 && errno == EINTR);
        if (got == 1) cleanUpAndExit(number);
    }).detach();
    // A handler, not a blocked mask: programs started from here (a viewer, a
    // mail program) inherit a mask and could then not be interrupted.
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

InterruptionGuard::InterruptionGuard(const QByteArray& path) {
    if (path.isEmpty()) return;
    const std::lock_guard lock(guarding);
    for (size_t i = 0; i < guarded.size() && slot_ < 0; ++i)
        if (guarded[i].isEmpty()) {
            guarded[i] = path;
            slot_ = int(i);
        }
}

InterruptionGuard::~InterruptionGuard() {
    if (slot_ < 0) return;
    const std::lock_guard lock(guarding);
    guarded[size_t(slot_)].clear();
}

void interruptionPoint(const char* stage) {
    static const QByteArray wanted = qgetenv("TONAVEX_TEST_INTERRUPT");
    const qsizetype colon = wanted.lastIndexOf(':');
    if (colon < 0 || wanted.left(colon) != stage) return;
    ::kill(::getpid(), wanted.mid(colon + 1) == "INT" ? SIGINT : SIGTERM);
    for (;;) ::pause();  // the signal's thread ends the program
}
