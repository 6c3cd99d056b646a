#pragma once

#include <QString>
#include <memory>

#include "imaging/export_writer.h"
#include "imaging/image_file_service.h"
#include "imaging/written_formats.h"
#include "model/hdr_setting_object.h"

// One photo enhanced as the editor's export does: the whole picture through
// the HDR step and the adjustment chain, turned back to the orientation the
// file stores and written with its properties.
struct EnhanceJob {
    QString input;
    QString output;
    const WrittenFormat* format = nullptr;
    // The output did not exist when the batch was planned: the job never replaces a file that appeared since.
    bool outputIsNew = false;
    double quality = ImageFileService::kDefaultJpegQuality;
    std::shared_ptr<const HdrSettingObject> settings;
    int bitsPerChannel = 8;  // 16 only for formats that hold it
    ExportProfile profile = ExportProfile::Srgb;
};

// Empty on success, else the reason (naming the file it is about when that is the output).
QString runEnhanceJob(const EnhanceJob& job);
