// Metadata: read with Exiv2 from any file, then copied into a picture that is
// encoded in memory and written, as an export does.
#include <opencv2/core.hpp>

#include "imaging/image_file_service.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile source(QStringLiteral("source.jpg"));
    static const QString copy = source.sibling(QStringLiteral("copy.jpg"));
    static const Raster picture(8, 8, CV_8UC4, cv::Scalar(40, 90, 160, 255));
    source.write(data, size);
    const ImageProperties properties = ImageFileService::properties(source.path());
    for (const QString& type : {ImageFileService::kUTTypeJPEG, ImageFileService::kUTTypePNG})
        if (!ImageFileService::writeRaster(copy, type, picture, properties)) __builtin_trap();
    return 0;
}
