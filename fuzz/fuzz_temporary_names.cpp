// The names of the HDR step's files come from the photo's name: whatever the
// name, both stay inside the step's own folder.
#include <QDir>

#include "imaging/hdr_of_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = QStringLiteral("/private/step-abc123");
    const HdrStepFiles files = hdrStepFileNames(name);
    for (const QString& file : {files.input, files.output}) {
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + file);
        if (!path.startsWith(folder + QLatin1Char('/')) || path.mid(folder.size() + 1).contains(QLatin1Char('/'))) __builtin_trap();
    }
    return 0;
}
