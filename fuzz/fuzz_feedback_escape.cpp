// The feedback escapers: escaped text is well-formed XML content that parses
// back to the text (the nested form after two parses, with '<' as "(lessthan)").
#include <QXmlStreamReader>

#include "app/feedback_document.h"

namespace {

QString parsed(const QString& content) {
    QXmlStreamReader reader(QStringLiteral("<a>") + content + QStringLiteral("</a>"));
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) text += reader.text();
    }
    if (reader.hasError()) __builtin_trap();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString sendable = FeedbackDocument::xmlText(text);
    if (parsed(FeedbackDocument::xmlSimpleEscapeString(sendable)) != sendable) __builtin_trap();
    QString expected = sendable;
    expected.replace(QLatin1Char('<'), QLatin1String("(lessthan)"));
    if (parsed(parsed(FeedbackDocument::xmlSimpleEscapeStringNEW(sendable))) != expected) __builtin_trap();
    return 0;
}
