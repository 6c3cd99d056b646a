#pragma once

#include <cstddef>
#include <functional>

// Calls `work(i)` for every i below `count` on up to `threads` threads of a
// pool of its own, and returns when every call has returned. Items start in
// index order, each as soon as a thread is free, so one long item never holds
// back the ones after it. `work` must be safe to call from several threads.
void forEachSideBySide(std::size_t count, int threads, const std::function<void(std::size_t)>& work);
