#pragma once

#include <optional>
#include <utility>

// Work on a stream of values, one at a time and always on the newest: a value
// offered while one is being worked on waits, replacing any that waits
// already, so nothing is ever queued behind a stale value and the last value
// offered is always the last one worked on.
template <typename T>
class NewestOnly {
public:
    // The value to start on now, or none when it waits.
    std::optional<T> offer(T value) {
        if (busy_) {
            waiting_ = std::move(value);
            return std::nullopt;
        }
        busy_ = true;
        return value;
    }
    // The work on a value ended: the one to start on next, if any.
    std::optional<T> done() {
        std::optional<T> next = std::exchange(waiting_, std::nullopt);
        busy_ = next.has_value();
        return next;
    }
    // Nothing waiting is wanted any more; the work under way still ends with done().
    void forget() { waiting_.reset(); }
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
    std::optional<T> waiting_;
};
