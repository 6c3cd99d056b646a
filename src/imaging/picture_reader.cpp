#include "imaging/picture_reader.h"

#include "imaging/image_file_service.h"

PictureReader::PictureReader(const QByteArray& bytes) {
    device_.setData(bytes);
    device_.open(QIODevice::ReadOnly);
    reader_.setDevice(&device_);
    reader_.setAutoTransform(false);
    reader_.setAllocationLimit(ImageFileService::kAllocationLimitMB);
}
