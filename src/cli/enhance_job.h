#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "model/hdr_setting_object.h"

// The formats `enhance` writes, by name or file name extension.
struct OutputFormat {
    QString typeIdentifier;
    QString extension;
};
std::optional<OutputFormat> formatNamed(const QString& nameOrExtension);

// One photo enhanced as the editor's export does: the whole picture through
// the HDR step and the adjustment chain, turned back to the orientation the
// file stores and written with its properties.
struct EnhanceJob {
    QString input;
    QString output;
    OutputFormat format;
    double quality = 0.9;
    std::shared_ptr<const HdrSettingObject> settings;
};

// Empty on success, else the reason.
QString runEnhanceJob(const EnhanceJob& job);
