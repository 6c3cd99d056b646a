// Camera raw intake: the directory checks made before LibRaw is called, then
// LibRaw's development and the metadata read beside it. LibRaw is not built
// with the sanitizers: what it does wrong inside shows only as a crash.
#include <QByteArray>

#include "imaging/intake/raw_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    RawIntake::properties(bytes);
    const Result<Image> image = RawIntake::read(bytes);
    if (!image) return 0;
    if (image->pixels().type() != CV_8UC4 || image->deepPixels().size() != image->pixels().size()) __builtin_trap();
    return 0;
}
