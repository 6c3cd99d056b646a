#pragma once

#include <QMap>
#include <QString>
#include <QXmlStreamReader>

// The text of every leaf of an XML document by element name, and the
// reader's complaint (empty when the document is well-formed).
struct XmlLeaves {
    QMap<QString, QString> values;
    QString error;
};

inline XmlLeaves xmlLeaves(const QString& xml) {
    XmlLeaves leaves;
    QXmlStreamReader reader(xml);
    QString name;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) name = reader.name().toString();
        if (reader.isCharacters()) leaves.values[name] += reader.text().toString();
    }
    if (reader.hasError()) leaves.error = reader.errorString();
    return leaves;
}
