/*
 * Turns a drop's URLs into local image paths. It returns an empty list, meaning refuse the drag,
 * if any URL is remote or not an image.
 */
#include "widgets/file_drop.h"

#include <QUrl>

#include "imaging/image_file_service.h"

QStringList droppedImagePaths(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !ImageFileService::isImageFile(url.toLocalFile())) return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}
