/*
 * Builds the open panel's filter string: one "*." pattern per readable extension in an Images
 * entry, then an entry for all files.
 */
#include "editor/open_panel_filter.h"

#include <QStringList>

#include "imaging/image_file_service.h"

QString openPanelFilter() {
    QStringList patterns;
    for (const QString& extension : ImageFileService::readableExtensions()) patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("Images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}
