#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/filters/filter.h"
#include "imaging/utils.h"
#include "support/synthetic.h"

namespace {

Image rgba(const cv::Mat& bgr) {
    cv::Mat out;
    cv::cvtColor(bgr, out, cv::COLOR_BGR2RGBA);
    return Image(out);
}

Image denoised(const Image& image, float slider) {
    EnhanceSettings s;
    s.applyHDR = false;
    s.applyDenoise = true;
    s.denoiseAmmount = slider;
    return Utils::sharedUtils().customEnhanceImageWithPresetObject(image, "", "", s);
}

// Root mean square difference of the colour channels, in units of full scale.
double rmse(const Image& a, const Image& b) {
    cv::Mat x, y;
    cv::cvtColor(a.pixels(), x, cv::COLOR_RGBA2RGB);
    cv::cvtColor(b.pixels(), y, cv::COLOR_RGBA2RGB);
    return cv::norm(x, y, cv::NORM_L2) / std::sqrt(double(x.total() * 3)) / 255.0;
}

// Noise of 8 levels in every channel on a textured picture; the slider's
// values stand for noise of about 2.5, 5, 13 and 25 levels.
class NoiseReduction : public ::testing::Test {
protected:
    const Image clean = rgba(fixtures::texturedScene(512, 512));
    const Image noisy = rgba(fixtures::withGaussianNoise(fixtures::texturedScene(512, 512), 8.0));
};

TEST_F(NoiseReduction, EverySettingBringsANoisyPictureCloserToTheClean) {
    const double before = rmse(noisy, clean);
    for (const float slider : {10.0f, 20.0f, 50.0f, 100.0f}) {
        const double after = rmse(denoised(noisy, slider), clean);
        EXPECT_LT(after, before) << slider;
        if (slider == 50.0f) {
            EXPECT_LT(after, 0.7 * before) << "a setting near the noise removes much of it";
        }
    }
}

TEST_F(NoiseReduction, AModerateSettingBarelyTouchesACleanPicture) {
    EXPECT_LT(rmse(denoised(clean, 20.0f), clean), 0.01);
}

// A real edge is sharpened (a brighter rim on its bright side), flat ground
// beside it is not, and without sharpness nothing overshoots.
TEST(NoiseReductionEdges, OnlyARealEdgeIsSharpened) {
    cv::Mat step(24, 40, CV_8UC4, cv::Scalar(60, 60, 60, 255));
    step.colRange(20, 40).setTo(cv::Scalar(190, 190, 190, 255));
    for (const float sharpness : {0.4f, 0.0f}) {
        auto filter = Filter::filterWithName("CINoiseReduction");
        filter->setValue(0.02f, "inputNoiseLevel");
        filter->setValue(sharpness, kCIInputSharpnessKey);
        filter->setValue(FilterImage::fromImage(Image(step)), kCIInputImageKey);
        const cv::Mat out = filter->outputImage().render8();
        EXPECT_EQ(out.at<cv::Vec4b>(12, 20)[0] > 190, sharpness > 0) << sharpness;
        EXPECT_EQ(out.at<cv::Vec4b>(12, 5), step.at<cv::Vec4b>(12, 5));
        EXPECT_EQ(out.at<cv::Vec4b>(12, 35), step.at<cv::Vec4b>(12, 35));
    }
}

// Sharpening a real edge between a highlight and saturated colours keeps
// their hue: the weakest channel is not pushed to zero into a fringe.
TEST(NoiseReductionEdges, SaturatedColoursKeepTheirHueAtEdges) {
    cv::Mat picture(64, 64, CV_8UC4, cv::Scalar(250, 250, 250, 255));
    picture(cv::Rect(0, 0, 32, 64)).setTo(cv::Scalar(175, 64, 110, 255));
    picture(cv::Rect(0, 40, 32, 24)).setTo(cv::Scalar(155, 58, 59, 255));
    for (const float slider : {10.0f, 50.0f, 100.0f}) {
        const cv::Mat out = denoised(Image(picture), slider).pixels();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) {
                const cv::Vec4b in = picture.at<cv::Vec4b>(y, x), now = out.at<cv::Vec4b>(y, x);
                const int weakest = std::min({in[0], in[1], in[2]});
                EXPECT_GE(std::min({now[0], now[1], now[2]}), weakest / 2) << slider << " at " << x << "," << y << ": " << now;
                if (HasFailure()) return;
            }
    }
}

}  // namespace
