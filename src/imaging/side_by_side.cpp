#include "imaging/side_by_side.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>

void forEachSideBySide(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
    const int used = int(std::min<std::size_t>(std::size_t(std::max(threads, 1)), count));
    if (used == 0) return;
    // A pool of its own: the shared one serves the editor's previews, which
    // must not wait behind a batch, nor a batch behind them.
    QThreadPool pool;
    pool.setMaxThreadCount(used);
    std::atomic<std::size_t> next = 0;
    for (int t = 0; t < used; ++t)
        pool.start([&] {
            for (std::size_t i = next++; i < count; i = next++) work(i);
        });
    pool.waitForDone();
}
