#pragma once

#include <QtGlobal>

// The time estimate behind the run's progress bar: the engine reports no
// progress, so the bar advances on a timer towards an estimate E and holds at
// 97.5 % while the run outlasts it.
class RunProgress {
public:
    // Seconds for `pixels` at `rate` pixels per second (0.5 s when that rounds
    // to nothing or no rate is known); 2 s more for an export run.
    static double estimate(qint64 pixels, qint64 rate, bool exportRun);

    void start(double estimate);
    // One timer tick; returns the value to show.
    double tick(bool running);
    // Brings the counter to E in the bar's steps; returns the last value shown.
    double complete();

    double estimatedProgressCompletionTime() const { return estimate_; }
    double progressTimeCounter() const { return counter_; }
    bool finished() const { return counter_ >= estimate_; }

private:
    double estimate_ = 0.5;
    double counter_ = 0;
};
