#pragma once

#include <QByteArray>

// SIGINT and SIGTERM end a program of ours cleanly: its temporaries (the
// private temporary folder, and the files named by a living guard) are
// removed before it exits with 128 + the signal's number (130, 143). Call
// `installInterruptionCleanup` first thing in main. The cleaning is done by a
// thread of its own, which the signal only wakes, so it never runs inside
// whatever the program was doing.
void installInterruptionCleanup();

// A temporary file outside the private folder (beside the file it will
// replace), removed on interruption while the guard lives. An empty path
// guards nothing.
class InterruptionGuard {
public:
    explicit InterruptionGuard(const QByteArray& path);
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

private:
    int slot_ = -1;
};

// A named moment of a run at which tests interrupt it: with
// TONAVEX_TEST_INTERRUPT="<stage>:INT" (or ":TERM") in the environment the
// signal is sent when the run reaches `stage`, and the run waits for it.
void interruptionPoint(const char* stage);
