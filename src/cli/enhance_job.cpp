#include "enhance_job.h"

#include <QFileInfo>

#include "editor/export_formats.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/utils.h"
#include "model/photo_file.h"

QString runEnhanceJob(const EnhanceJob& job) {
    const Result<Image> image = ImageFileService::read(job.input);
    if (!image) return image.reason();
    const PhotoFile file = PhotoFile::initWithFileUrl(job.input);
    const HdrSettingObject& s = *job.settings;
    const Image hdr = getHDROfImage(*image, file.fileName, qint64(s.HdrAmount().floatValue()) / 10, s.applyHDR().boolValue(),
                                    s.applyColorCorrection().boolValue(), s.applyContrastCorrection().boolValue());
    if (hdr.isNull()) return QStringLiteral("the HDR step failed");
    const Image result = Utils::sharedUtils().customEnhanceImageWithPresetObject(hdr, QString(), QString(), s.enhanceSettings());
    if (result.isNull()) return QStringLiteral("the adjustments failed");
    if (job.outputIsNew && QFileInfo::exists(job.output))
        return QStringLiteral("%1 appeared while the batch ran; it was left alone").arg(job.output);
    if (!writeLikeOpened(job.output, job.format->typeIdentifier, result, file.metaInfoDict, job.quality))
        return QStringLiteral("cannot write %1").arg(job.output);
    return {};
}
