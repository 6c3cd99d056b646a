/*
 * Holds one waiting request, merged with each later one. While the viewport settles, only a
 * request carrying a viewport change may start, whether it is submitted or released when a run
 * ends.
 */
#include "editor/run_queue.h"

#include <utility>

bool RunQueue::submit(const RunRequest& request) {
    const RunRequest whole = waiting_ ? waiting_->merged(request) : request;
    if (running_ || (settling_ && !whole.viewport)) {
        waiting_ = whole;
        return false;
    }
    waiting_.reset();
    running_ = true;
    return true;
}

std::optional<RunRequest> RunQueue::ended() {
    running_ = false;
    if (!waiting_ || (settling_ && !waiting_->viewport)) return std::nullopt;
    running_ = true;
    return std::exchange(waiting_, std::nullopt);
}
