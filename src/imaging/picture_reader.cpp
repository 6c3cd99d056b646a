/*
 * Wraps picture bytes held in memory in a QBuffer read through a QImageReader. It also finds a
 * first frame's stored size from a PNG header, then a TIFF page list, then Qt's reader.
 */
#include "imaging/picture_reader.h"

#include "imaging/image_file_service.h"
#include "imaging/png_chunks.h"
#include "imaging/tiff_decoder.h"

PictureReader::PictureReader(const QByteArray& bytes) {
    device_.setData(bytes);
    device_.open(QIODevice::ReadOnly);
    // device_ is declared before reader_, so it is built and opened before the reader takes it.
    reader_.setDevice(&device_);
    reader_.setAutoTransform(false);
    reader_.setAllocationLimit(ImageFileService::kAllocationLimitMB);
}

QSize storedPictureSize(const QByteArray& bytes) {
    if (const std::optional<QSize> png = PngChunks::declaredSize(bytes)) return *png;
    if (const QList<QSize> pages = TiffDecoder::pageSizes(bytes); !pages.isEmpty()) return pages.front();
    return PictureReader(bytes).reader().size();
}
