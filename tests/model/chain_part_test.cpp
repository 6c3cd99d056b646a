#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/render_enhanced.h"
#include "model/built_in_presets.h"
#include "support/synthetic.h"

namespace {

Image rgbaOf(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba);
}

// A 16-bit photo whose levels between bytes the chain must read.
Image deepOf(const cv::Mat& bgr) {
    cv::Mat rgba, deep;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    rgba.convertTo(deep, CV_16UC4, 257.0);
    cv::Mat grain(deep.size(), CV_16UC4);
    cv::randu(grain, 0, 120);
    deep += grain;
    return Image::fromDeep(deep);
}

struct Look {
    std::string name;
    EnhanceSettings settings;
};

std::vector<Look> looks() {
    std::vector<Look> all{{"default", defaultHdrSetting()->enhanceSettings()}};
    for (const auto& preset : builtInPresets()) all.push_back({preset->strPresetTitle().toStdString(), preset->enhanceSettings()});
    return all;
}

// A part of the photo rendered alone, with the margin its filters read, is
// the whole photo's render there, byte for byte: on texture, on a gradient's
// edge and against each side of the photo.
TEST(ChainPart, IsTheWholePhotosRenderThere) {
    const std::pair<const char*, Image> photos[] = {
        {"texture", rgbaOf(fixtures::texturedScene(400, 600))},
        {"gradient", rgbaOf(fixtures::gradientWithShadow(400, 600))},
        {"16-bit gradient", deepOf(fixtures::gradientWithShadow(400, 600))}};
    const QRect regions[] = {QRect(137, 91, 211, 157), QRect(431, 285, 169, 115), QRect(0, 0, 150, 100), QRect(0, 0, 600, 400)};
    for (const Look& look : looks()) {
        for (const auto& [photo, image] : photos) {
            const Result<Image> whole = renderChain(image, look.settings);
            ASSERT_TRUE(whole) << look.name;
            for (const QRect& region : regions) {
                const Result<Image> part = renderChainPart(image, look.settings, region);
                ASSERT_TRUE(part) << look.name;
                const cv::Mat expected = whole->pixels()(cv::Rect(region.x(), region.y(), region.width(), region.height()));
                EXPECT_EQ(cv::norm(part->pixels(), expected, cv::NORM_INF), 0)
                    << look.name << " on " << photo << " at " << region.x() << "," << region.y();
            }
        }
    }
}

// A photo taller than a band is rendered in bands that join without a seam:
// the banded chain gives one pass's bytes over the whole photo.
TEST(ChainPart, BandsJoinWithoutASeam) {
    const Image photo = rgbaOf(fixtures::texturedScene(1300, 240));
    for (const Look& look : looks()) {
        const Result<Image> banded = renderChain(photo, look.settings);
        const Result<Image> onePass = renderChainPart(photo, look.settings, QRect(QPoint(0, 0), photo.pixelSize()));
        ASSERT_TRUE(banded && onePass) << look.name;
        EXPECT_EQ(cv::norm(banded->pixels(), onePass->pixels(), cv::NORM_INF), 0) << look.name;
    }
}

}  // namespace
