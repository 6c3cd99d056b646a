/*
 * Builds a PhotoFile from a path. QFileInfo supplies the name, extension and size, and
 * ImageFileService supplies the pixel size and the readable properties.
 */
#include "model/photo_file.h"

#include <QFileInfo>

#include "imaging/image_file_service.h"

ImageProperties exifDict(const QString& path) { return ImageFileService::properties(path); }

PhotoFile PhotoFile::initWithFileUrl(const QString& path) {
    const QFileInfo info(path);
    PhotoFile file;
    file.fileSize = QString::number(quint64(info.size()));
    file.filePath = path;
    file.fileURL = path;
    file.fileExtension = info.suffix();
    file.fileName = info.fileName();
    // Each representation with a positive side overwrites the earlier value, so the last one wins.
    // Width and height are taken separately and stay 0 when no representation has them.
    for (const QSize& size : ImageFileService::bitmapRepresentations(path)) {
        if (size.width() > 0) file.width = size.width();
        if (size.height() > 0) file.height = size.height();
    }
    file.metaInfoDict = exifDict(path);
    return file;
}
