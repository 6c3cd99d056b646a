#pragma once

#include <QString>

// The longest file name the file systems we write to take, in bytes.
inline constexpr int kMaxFileNameBytes = 255;

// A file name made of `stem` and `tail` (a suffix such as "_tonavex.tif",
// kept whole) that fits kMaxFileNameBytes in UTF-8: the stem is cut at a
// character boundary when it must be.
struct FittedName {
    QString name;
    bool shortened = false;
};
FittedName fittedFileName(const QString& stem, const QString& tail);
