#pragma once

#include <QMimeData>
#include <QStringList>

// A drag is taken only if every file it carries is a picture, judged by content.
QStringList droppedImagePaths(const QMimeData* data);
