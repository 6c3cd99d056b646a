#include "imaging/interruption.h"

#include <QByteArray>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "imaging/temporary_directory.h"

namespace {

sigset_t interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void cleanUpAndExit(int signal) {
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

void interruptionPoint(const char* stage) {
    static const QByteArray wanted = qgetenv("TONAVEX_TEST_INTERRUPT");
    const qsizetype colon = wanted.lastIndexOf(':');
    if (colon < 0 || wanted.left(colon) != stage) return;
    ::kill(::getpid(), wanted.mid(colon + 1) == "INT" ? SIGINT : SIGTERM);
    for (;;) ::pause();  // the signal's thread ends the program
}
