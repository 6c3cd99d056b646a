/*
 * Counts seconds towards the estimate. start resets the counter, each running tick adds a fiftieth
 * of the estimate but never passes 97.5 %, and complete sets it to the estimate.
 */
#include "editor/run_progress.h"

#include <algorithm>

double RunProgress::estimate(qint64 pixels, qint64 rate, bool exportRun) {
    // This counts whole seconds only: 1,500,000 pixels at 1,000,000 a second give 1.
    const qint64 q = rate > 0 ? pixels / rate : 0;
    return (q > 0 ? double(q) : 0.5) + (exportRun ? 2.0 : 0.0);
}

void RunProgress::start(double estimate) {
    estimate_ = estimate;
    counter_ = 0;
}

double RunProgress::tick(bool running) {
    if (running) counter_ = std::min(counter_ + estimate_ / 50, estimate_ - estimate_ / 40);
    return counter_;
}

double RunProgress::complete() {
    const qint64 step = qint64(estimate_) / 50;
    double shown = counter_;
    for (qint64 i = qint64(counter_); double(i) <= estimate_; i = i + step + 1) shown = double(i + step);
    counter_ = estimate_;
    return shown;
}
