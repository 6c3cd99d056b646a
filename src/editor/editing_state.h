#pragma once

#include <QList>
#include <optional>

#include "model/photo_file.h"

// Editing state shared by the application's windows: the opened file, the
// file preview runs process (the visible part), the list of opened images and
// the measured processing rate. The desktop application holds one for the
// process; an extension's editor holds its own.
struct EditingState {
    std::optional<PhotoFile> selectedImageFile;
    std::optional<PhotoFile> selectedImageFileToProccessing;
    QList<PhotoFile> arraySelectedImagesToProcess;
    qint64 pixelsProcessRate = 0;
};
