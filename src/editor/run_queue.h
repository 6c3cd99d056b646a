#pragma once

#include <optional>

// What a preview run is asked to do: crop the visible part again (after a
// zoom, pan, resize or mode change) and render it, or render the same part
// with new settings; and whether the HDR step must run again or its cache
// serves.
struct RunRequest {
    bool viewport = false;
    bool hdrChanged = false;

    // One request doing the work of this one and a later one.
    RunRequest merged(const RunRequest& later) const {
        return {viewport || later.viewport, hdrChanged || later.hdrChanged};
    }
    bool operator==(const RunRequest&) const = default;
};

// One preview run at a time. A request that arrives while a run lasts, or
// while the viewport is still settling (a zoom or pan waits a moment before
// its crop), is not dropped: it waits, merged with any request already
// waiting, and starts when the run ends or the viewport settles. So the
// picture shown always belongs to the viewport and the settings shown, and a
// burst of changes costs one run, not one each.
class RunQueue {
public:
    // True when `request` starts now (the queue then counts a run); false
    // when it waits.
    bool submit(const RunRequest& request);
    // A run that may not wait (an export the user asked for) starts now.
    void begin() { running_ = true; }
    // A viewport change waits for a quiet moment before it is submitted;
    // settings changed meanwhile wait for it rather than render the old part.
    void setSettling(bool settling) { settling_ = settling; }
    // The run ended: the waiting request to start now, if any (it counts as
    // the next run).
    std::optional<RunRequest> ended();
    bool isRunning() const { return running_; }
    bool hasWaiting() const { return waiting_.has_value(); }

private:
    bool running_ = false;
    bool settling_ = false;
    std::optional<RunRequest> waiting_;
};
