/*
 * arm swaps in the callback and restarts a single-shot timer whose timeout runs it; disarm only
 * stops the timer.
 */
#include "editor/run_clock.h"

TimerClock::TimerClock() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (fire_) fire_();
    });
}

void TimerClock::arm(int milliseconds, std::function<void()> fire) {
    fire_ = std::move(fire);
    timer_.start(milliseconds);
}
