/*
 * Each viewport move marks the queue as settling and re-arms the clock to call viewportSettled.
 * That call disarms the clock, clears settling and submits a crop that also reruns the HDR step.
 * Whatever the queue lets start, now or when a run ends, goes out as startRequested.
 */
#include "editor/run_scheduler.h"

RunScheduler::RunScheduler(RunClock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void RunScheduler::viewportMoving(int quietMs) {
    queue_.setSettling(true);
    clock_.arm(quietMs, [this] { viewportSettled(); });
}

void RunScheduler::viewportSettled() {
    clock_.disarm();
    queue_.setSettling(false);
    submit({.viewport = true, .hdrChanged = true});
}

void RunScheduler::settingsChanged(bool hdrChanged) { submit({.viewport = false, .hdrChanged = hdrChanged}); }

void RunScheduler::runEnded() {
    if (const std::optional<RunRequest> next = queue_.ended()) emit startRequested(*next);
}

void RunScheduler::submit(const RunRequest& request) {
    if (queue_.submit(request)) emit startRequested(request);
}
