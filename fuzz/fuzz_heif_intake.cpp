// HEIF and AVIF intake: the container, the coded picture, the colour
// description and the metadata blocks of the primary image.
#include <QByteArray>

#include "imaging/intake/heif_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!HeifIntake::holds(bytes)) return 0;
    HeifIntake::properties(bytes);
    const QSize upright = HeifIntake::uprightSize(bytes);
    const Result<Image> image = HeifIntake::read(bytes);
    if (!image) return 0;
    if (image->pixels().type() != CV_8UC4 || image->pixelSize() != upright) __builtin_trap();
    if (!image->deepPixels().empty() && image->deepPixels().size() != image->pixels().size()) __builtin_trap();
    return 0;
}
