#include "imaging/tiff_file.h"

#include <QFile>

namespace {

int quietly(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffFile openTiffQuietly(const QString& path) {
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietly, nullptr);
    return TiffFile(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options.get()), TIFFClose);
}
