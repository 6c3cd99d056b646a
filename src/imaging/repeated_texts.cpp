/*
 * Keeps a key's first text as a plain string and turns it into a growing list from the second on;
 * textsOf reads either form back as a list.
 */
#include "imaging/repeated_texts.h"

void addRepeatedText(QVariantMap& group, const QString& key, const QString& text) {
    const QVariant old = group.value(key);
    if (!old.isValid()) {
        group.insert(key, text);
        return;
    }
    QStringList texts = old.toStringList();
    texts.append(text);
    group.insert(key, texts);
}

QStringList textsOf(const QVariant& value) {
    return value.typeId() == QMetaType::QStringList ? value.toStringList() : QStringList{value.toString()};
}
