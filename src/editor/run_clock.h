#pragma once

#include <QTimer>
#include <functional>

// The one alarm a run scheduler waits on: a viewport change settles once it
// has been quiet for a moment. Tests give the scheduler a clock they advance
// themselves, so that nothing depends on the machine's speed.
class RunClock {
public:
    virtual ~RunClock() = default;
    // Calls `fire` after `milliseconds`, replacing any alarm set before.
    virtual void arm(int milliseconds, std::function<void()> fire) = 0;
    virtual void disarm() = 0;
    virtual bool isArmed() const = 0;
};

// The clock of a running program: a single-shot timer.
class TimerClock : public RunClock {
public:
    TimerClock();
    void arm(int milliseconds, std::function<void()> fire) override;
    void disarm() override { timer_.stop(); }
    bool isArmed() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};
