/*
 * Tests ImageEffects on a 60 x 40 RGBA gradient and on small hand-drawn rasters, comparing
 * pictures by their largest single sample difference. Glow must do nothing for amounts of 0 or
 * below and brighten only near bright pixels. Blending must ignore its mode and put the top
 * picture over the background. The other effects must change the picture while keeping its point
 * size, and null pictures give null results.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/image_effects.h"
#include "support/synthetic.h"

namespace {

Image photo() {
    cv::Mat rgb = fixtures::gradientWithShadow(40, 60), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba);
}

double difference(const Image& a, const Image& b) { return cv::norm(a.pixels(), b.pixels(), cv::NORM_INF); }

TEST(Glow, NoAmountLeavesThePicture) {
    const Image image = photo();
    EXPECT_EQ(difference(ImageEffects::glowImageWithAmount(image, 0), image), 0);
    // A negative amount is treated like zero.
    EXPECT_EQ(difference(ImageEffects::glowImageWithAmount(image, -3), image), 0);
}

TEST(Glow, BrightensAroundBrightPixelsOnly) {
    cv::Mat pixels(61, 700, CV_8UC4, cv::Scalar(40, 40, 40, 255));  // 700 wide: blur radius 0.6 x amount
    // The bright square covers columns 345 to 354 and rows 25 to 34.
    pixels(cv::Rect(345, 25, 10, 10)).setTo(cv::Scalar(250, 250, 250, 255));
    const cv::Mat glowing = ImageEffects::glowImageWithAmount(Image(pixels), 9).pixels();
    // Column 360 is six pixels right of the square, on one of its rows.
    EXPECT_GT(glowing.at<cv::Vec4b>(30, 360)[0], 40) << "the halo reaches beyond the bright square";
    EXPECT_EQ(glowing.at<cv::Vec4b>(0, 0), cv::Vec4b(40, 40, 40, 255)) << "far away nothing changes";
    EXPECT_EQ(glowing.at<cv::Vec4b>(0, 0)[3], 255);
}

TEST(Blend, ModeIsIgnoredAndTopGoesOver) {
    const Image background = photo();
    cv::Mat top(40, 60, CV_8UC4, cv::Scalar::all(0));
    top(cv::Rect(0, 0, 10, 10)).setTo(cv::Scalar(255, 0, 0, 255));
    const Image over = ImageEffects::blendImage(background, "multiply", Image(top));
    // An empty mode name gives the same result, so the mode has no effect.
    EXPECT_EQ(difference(over, ImageEffects::blendImage(background, "", Image(top))), 0);
    // Inside the opaque red corner the top replaces the background exactly.
    EXPECT_EQ(over.pixels().at<cv::Vec4b>(5, 5), cv::Vec4b(255, 0, 0, 255));
    // Where the top is fully transparent the background shows unchanged.
    EXPECT_EQ(over.pixels().at<cv::Vec4b>(30, 30), background.pixels().at<cv::Vec4b>(30, 30));
}

TEST(Effects, KeepThePointSizeAndGiveNothingForNothing) {
    const Image image = photo().withSize(QSizeF(60, 40));
    for (const Image& out : {ImageEffects::saturateImage(image, 0.3f), ImageEffects::hueImage(image, 1.0f),
                             ImageEffects::adjustExposureOfImage(image, -1.0f),
                             ImageEffects::getGaussianBlurredImage(image, 2.0f),
                             ImageEffects::vignetteWithCenter(image, 30, 20, 25, 0.5f)}) {
        // size() is the point size set by withSize, which each effect must carry over.
        EXPECT_EQ(out.size(), image.size());
        EXPECT_GT(difference(out, image), 0);
    }
    // A null picture in gives a null picture out.
    EXPECT_TRUE(ImageEffects::saturateImage(Image(), 0.5f).isNull());
    EXPECT_TRUE(ImageEffects::glowImageWithAmount(Image(), 5).isNull());
}

}  // namespace
