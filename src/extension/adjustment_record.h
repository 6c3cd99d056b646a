#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "extension/content_editing.h"

// The record of an edit the extension hands back: its identifier, its
// version, and the edited photo's path as the one object of a keyed archive.
namespace AdjustmentRecord {

inline const QString kFormatIdentifier = QStringLiteral("com.Marrowick.hdr.tonavexextension");
inline const QString kFormatVersion = QStringLiteral("1.0");

AdjustmentData forPath(const QString& path);
// The path in a record's data; none when the data is not such an archive.
std::optional<QString> archivedPath(const QByteArray& data);

// The record as a small JSON file: formatIdentifier, formatVersion and the data in base64.
QByteArray toJson(const AdjustmentData& record);
std::optional<AdjustmentData> fromJson(const QByteArray& json);

}  // namespace AdjustmentRecord
