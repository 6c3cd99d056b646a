#include "model/strict_json.h"

#include <json/reader.h>
#include <memory>

QString strictJsonProblem(const QByteArray& bytes) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);  // rejects duplicate keys among the rest
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value ignored;
    std::string problem;
    if (reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &ignored, &problem)) return {};
    return QString::fromStdString(problem).simplified();
}
