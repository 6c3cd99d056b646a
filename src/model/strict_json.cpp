#include "model/strict_json.h"

#include <QRegularExpression>
#include <json/reader.h>
#include <memory>

namespace {

// jsoncpp's "* Line 1, Column 19\n  Duplicate key: 'HdrAmount'\n" as one line.
QString oneLine(const std::string& messages) {
    static const QRegularExpression place(QStringLiteral(R"(^\* Line (\d+), Column (\d+)\s+)"));
    return QString::fromStdString(messages).replace(place, QStringLiteral("line \\1, column \\2: ")).simplified();
}

}  // namespace

QString strictJsonProblem(const QByteArray& bytes) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);  // rejects duplicate keys among the rest
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value ignored;
    std::string problem;
    try {
        if (reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &ignored, &problem)) return {};
    } catch (const Json::Exception&) {
        // Its depth guard throws rather than report: arrays nested a thousand deep
        // would otherwise end the program that merely read a settings file.
        return QStringLiteral("nested more than %1 levels deep").arg(builder.settings_["stackLimit"].asInt());
    }
    return oneLine(problem);
}
