// Image intake: the type check by content, the sizes of every frame, and the
// decode into the upright premultiplied picture the editor works on.
#include "imaging/image_file_service.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile photo(QStringLiteral("photo.jpg"));
    photo.write(data, size);
    if (!ImageFileService::isImageFile(photo.path())) return 0;
    const QList<QSize> frames = ImageFileService::bitmapRepresentations(photo.path());
    const Image image = ImageFileService::load(photo.path());
    if (!image.isNull() && (image.pixels().type() != CV_8UC4 || image.pixels().empty())) __builtin_trap();
    if (!image.isNull() && frames.isEmpty()) __builtin_trap();
    return 0;
}
