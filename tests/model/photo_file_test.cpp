/*
 * Reads a photo file's name, extension, byte size, pixel size and metadata through
 * PhotoFile::initWithFileUrl. It does this on a JPEG with an orientation tag and on a file that is
 * not a picture.
 */
#include <gtest/gtest.h>

#include "model/photo_file.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

TEST(PhotoFile, DescribesTheFileUpright) {
    TempDir dir;
    const std::string path = dir.file("Hårbour kai.JPG");
    // Orientation 6 turns the 40-wide, 30-tall picture upright, so width and height read back
    // swapped as 30 and 40.
    const std::string bytes = fixtures::jpegWithMetadata(cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), 6);
    fixtures::writeFile(path, bytes);
    const PhotoFile file = PhotoFile::initWithFileUrl(QString::fromStdString(path));
    EXPECT_EQ(file.filePath.toStdString(), path);
    EXPECT_EQ(file.fileURL, file.filePath);
    EXPECT_EQ(file.fileName, QString::fromUtf8("Hårbour kai.JPG"));
    EXPECT_EQ(file.fileExtension, "JPG");
    EXPECT_EQ(file.fileSize, QString::number(bytes.size()));
    EXPECT_EQ(file.width, 30);
    EXPECT_EQ(file.height, 40);
    EXPECT_EQ(file.metaInfoDict.value("Orientation").toInt(), 6);
}

TEST(PhotoFile, NoPictureGivesZeroSizeAndNoProperties) {
    TempDir dir;
    const std::string path = dir.file("notes.png");
    fixtures::writeFile(path, "not a picture");
    const PhotoFile file = PhotoFile::initWithFileUrl(QString::fromStdString(path));
    EXPECT_EQ(file.width, 0);
    EXPECT_EQ(file.height, 0);
    // The size is the byte count of the 13-character text, held as a string.
    EXPECT_EQ(file.fileSize, "13");
    EXPECT_TRUE(file.metaInfoDict.isEmpty());
}

}  // namespace
