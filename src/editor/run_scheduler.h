#pragma once

#include <QObject>

#include "editor/run_clock.h"
#include "editor/run_queue.h"

// When the editor's preview runs start. Every change that alters the picture
// reports here; the scheduler answers with `startRequested` once the run in
// progress has ended and the viewport has settled, merging whatever arrived
// meanwhile into one request. Nothing is dropped, so once the changes stop
// the picture shown is the one for the final settings at the final viewport.
class RunScheduler : public QObject {
    Q_OBJECT
public:
    explicit RunScheduler(RunClock& clock, QObject* parent = nullptr);

    // The viewport moved (zoom, pan, resize): its crop waits for `quietMs`
    // without further moves.
    void viewportMoving(int quietMs);
    // The viewport is where it stays (a drag released, a mode changed): crop now or after the run.
    void viewportSettled();
    // The settings changed; the HDR step runs again when `hdrChanged`.
    void settingsChanged(bool hdrChanged);
    // An export or share the user asked for starts now; previews wait for it.
    void exportStarted() { queue_.begin(); }
    // The run's picture is on screen (or it failed): the next may start.
    void runEnded();

    bool isSettling() const { return clock_.isArmed(); }
    bool isRunning() const { return queue_.isRunning(); }
    bool isIdle() const { return !isSettling() && !queue_.isRunning() && !queue_.hasWaiting(); }

signals:
    // Start this run now: it counts as running until `runEnded`.
    void startRequested(const RunRequest& request);

private:
    void submit(const RunRequest& request);

    RunClock& clock_;
    RunQueue queue_;
};
