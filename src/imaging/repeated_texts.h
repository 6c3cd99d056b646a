#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// A key a file holds more than once (IPTC keywords, PNG texts) is, in a
// properties group, the list of its texts; a key held once, the text itself.
void addRepeatedText(QVariantMap& group, const QString& key, const QString& text);
// The texts of such a value: the list, or the one text.
QStringList textsOf(const QVariant& value);
