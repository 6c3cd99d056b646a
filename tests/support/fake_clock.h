#pragma once

#include <functional>
#include <optional>

#include "editor/run_clock.h"

// A run clock the test advances by hand, so that no test waits for a
// debounce in real time or depends on the machine's speed.
class FakeClock : public RunClock {
public:
    void arm(int milliseconds, std::function<void()> fire) override {
        due_ = now_ + milliseconds;
        fire_ = std::move(fire);
    }
    void disarm() override { due_.reset(); }
    bool isArmed() const override { return due_.has_value(); }

    long long now() const { return now_; }
    std::optional<long long> due() const { return due_; }
    // Moves to `time`, which must not pass the alarm.
    void moveTo(long long time) { now_ = time; }
    // The alarm goes off now.
    void fire() {
        if (due_) now_ = *due_;
        due_.reset();
        fire_();
    }

private:
    long long now_ = 0;
    std::optional<long long> due_;
    std::function<void()> fire_;
};
