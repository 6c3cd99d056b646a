#include "imaging/interruption.h"

#include <QByteArray>
#include <array>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "imaging/temporary_directory.h"

namespace {

// Fixed slots: the signal's thread reads them without allocating.
std::mutex guarding;
std::array<QByteArray, 32> guarded;

sigset_t interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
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
    const sigset_t set = interruptions();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        cleanUpAndExit(signal);
    }).detach();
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
