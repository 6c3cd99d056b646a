/*
 * Checks that export properties for TIFF carry compression 5 alongside the given orientation, and
 * that JPEG properties carry the requested lossy quality.
 */
#include <gtest/gtest.h>

#include "imaging/export_writer.h"
#include "imaging/image_file_service.h"

namespace {

TEST(ExportWriter, PropertiesCarryTheTypesEncoderOptions) {
    const ImageProperties tiff = exportProperties(ImageFileService::kUTTypeTIFF, {{"Orientation", 6}}, 0.8);
    EXPECT_EQ(tiff.value("{TIFF}").toMap().value("Compression").toInt(), 5);
    EXPECT_EQ(tiff.value("Orientation").toInt(), 6);
    EXPECT_EQ(exportProperties(ImageFileService::kUTTypeJPEG, {}, 0.8)
                  .value(ImageProperty::kCGImageDestinationLossyCompressionQuality).toDouble(), 0.8);
}

}  // namespace
