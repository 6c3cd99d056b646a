#pragma once

#include <QRect>
#include <opencv2/imgproc.hpp>

namespace fixtures {

// The export of a whole photo as a preview that shows `region` of it on
// `pixels` must show it: cut there and averaged down by area.
inline cv::Mat exportSeenAs(const cv::Mat& exported, const QRect& region, cv::Size pixels) {
    if (region.isEmpty() || !QRect(0, 0, exported.cols, exported.rows).contains(region)) return {};
    cv::Mat cut = exported(cv::Rect(region.x(), region.y(), region.width(), region.height()));
    if (cut.size() == pixels) return cut;
    cv::Mat seen;
    cv::resize(cut, seen, pixels, 0, 0, cv::INTER_AREA);
    return seen;
}

}  // namespace fixtures
