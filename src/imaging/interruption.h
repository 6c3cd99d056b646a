#pragma once

// SIGINT and SIGTERM end a program of ours cleanly: its temporaries (the
// private temporary folder; files written beside their destination have no
// name until they are complete) are removed before
// it exits with 128 + the signal's number (130, 143). Call
// `installInterruptionCleanup` first thing in main, before any thread starts:
// the signals are then taken by one thread of their own, so cleaning up never
// runs inside whatever the program was doing.
void installInterruptionCleanup();

// A named moment of a run at which tests interrupt it: with
// TONAVEX_TEST_INTERRUPT="<stage>:INT" (or ":TERM") in the environment the
// signal is sent when the run reaches `stage`, and the run waits for it.
void interruptionPoint(const char* stage);
