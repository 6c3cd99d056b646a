/*
 * Tests getHDROfImage on a 60 x 40 RGBA gradient fixture. It checks which switch combinations
 * change the picture and that point and pixel size are kept. It also checks that alpha passes
 * through unchanged with colour staying premultiplied, and that a null picture gives a null
 * result. After the runs, temporaryDirectory() must hold no entries and must not be readable by
 * group or others.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <opencv2/imgproc.hpp>

#include "imaging/hdr_of_image.h"
#include "imaging/temporary_directory.h"
#include "support/synthetic.h"

namespace {

Image photo() {
    cv::Mat rgb = fixtures::gradientWithShadow(40, 60), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba).withSize(QSizeF(60, 40));
}

QStringList leftovers() {
    return QDir(temporaryDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(HdrStep, EngineSwitchesDecideAndNoFileStays) {
    const Image image = photo();
    // Equal data pointers mean the very same buffer comes back, not a copy.
    EXPECT_EQ(getHDROfImage(image, "a.jpg", 1, false, true, false).pixels().data, image.pixels().data)
        << "neither HDR nor contrast enhancement: the picture itself";
    for (const auto& [hdr, ace] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        const Image out = getHDROfImage(image, "holiday.photo.JPG", 3, hdr, false, ace);
        ASSERT_FALSE(out.isNull()) << hdr << ace;
        EXPECT_EQ(out.pixelSize(), image.pixelSize());
        EXPECT_EQ(out.size(), image.size());
        // The infinity norm is above 0 as soon as any single sample changed.
        EXPECT_GT(cv::norm(out.pixels(), image.pixels(), cv::NORM_INF), 0) << hdr << ace;
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    const QFileInfo directory(temporaryDirectory());
    // Group read, other read and other execute bits must all be clear.
    EXPECT_EQ(directory.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
}

// The engine works on colour; the picture's transparency survives it.
TEST(HdrStep, TransparencyIsKept) {
    cv::Mat rgba = photo().pixels().clone();
    rgba(cv::Rect(0, 0, 20, 40)).setTo(cv::Scalar::all(0));                // transparent
    // Halving all four channels keeps colour no greater than alpha, so this strip stays validly
    // premultiplied.
    rgba(cv::Rect(20, 0, 20, 40)) = rgba(cv::Rect(20, 0, 20, 40)) / 2;    // half, premultiplied
    const Image out = getHDROfImage(Image(rgba), "clip.png", 3, true, false, true);
    ASSERT_FALSE(out.isNull());
    cv::Mat before, after;
    cv::extractChannel(rgba, before, 3);
    cv::extractChannel(out.pixels(), after, 3);
    EXPECT_EQ(cv::norm(before, after, cv::NORM_INF), 0);
    std::vector<cv::Mat> channels;
    cv::split(out.pixels(), channels);
    // The mask limits the norm to pixels whose colour exceeds their alpha; a result of 0 means
    // there are none, since a norm over an empty mask is 0.
    for (int c = 0; c < 3; ++c) EXPECT_LE(cv::norm(channels[c], after, cv::NORM_INF, channels[c] > after), 0) << "premultiplied";
}

TEST(HdrStep, NoPictureGivesNoImage) {
    EXPECT_TRUE(getHDROfImage(Image(), "x.png", 1, true, false, false).isNull());
    // Even the null case must leave no file behind.
    EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
