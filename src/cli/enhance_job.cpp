#include "enhance_job.h"

#include <QFileInfo>

#include "editor/export_formats.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/utils.h"
#include "model/photo_file.h"

std::optional<OutputFormat> formatNamed(const QString& nameOrExtension) {
    const QString n = nameOrExtension.toLower();
    if (n == "png") return OutputFormat{ImageFileService::kUTTypePNG, "png"};
    if (n == "jpeg" || n == "jpg") return OutputFormat{ImageFileService::kUTTypeJPEG, n};
    if (n == "tiff" || n == "tif") return OutputFormat{ImageFileService::kUTTypeTIFF, n};
    if (n == "bmp") return OutputFormat{ImageFileService::kUTTypeBMP, "bmp"};
    if (n == "gif") return OutputFormat{ImageFileService::kUTTypeGIF, "gif"};
    return std::nullopt;
}

QString runEnhanceJob(const EnhanceJob& job) {
    const PhotoFile file = PhotoFile::initWithFileUrl(job.input);
    const Image image = ImageFileService::load(job.input);
    if (image.isNull()) return QStringLiteral("not a picture that can be read (or a damaged one)");
    const HdrSettingObject& s = *job.settings;
    const Image hdr = getHDROfImage(image, file.fileName, qint64(s.HdrAmount().floatValue()) / 10, s.applyHDR().boolValue(),
                                    s.applyColorCorrection().boolValue(), s.applyContrastCorrection().boolValue());
    if (hdr.isNull()) return QStringLiteral("the HDR step failed");
    const Image result = Utils::sharedUtils().customEnhanceImageWithPresetObject(hdr, QString(), QString(), s.enhanceSettings());
    if (result.isNull()) return QStringLiteral("the adjustments failed");
    if (!writeLikeOpened(job.output, job.format.typeIdentifier, result, file.metaInfoDict, job.quality))
        return QStringLiteral("cannot write %1").arg(job.output);
    return {};
}
