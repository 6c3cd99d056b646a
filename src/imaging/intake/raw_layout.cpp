#include "imaging/intake/raw_layout.h"

#include <cstring>
#include <vector>

#include "imaging/image_file_service.h"
#include "imaging/pixel_limit.h"
#include "imaging/read_warnings.h"
#include "imaging/tiff_file.h"

namespace {

const Failure kCutShort{QStringLiteral("is damaged (cut short)")};

// Every strip or tile of the current directory lies inside the file.
bool dataInside(TIFF* tiff, qint64 size) {
    const uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error), length = TIFFGetStrileByteCountWithErr(tiff, i, &error);
        if (error || offset > uint64_t(size) || length > uint64_t(size) - offset) return false;
    }
    return true;
}

std::optional<Failure> directoryProblem(TIFF* tiff, qint64 size, PixelLimit& limit) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!limit.admits(width, height, 12)) return *limit.refusal();
    if (!dataInside(tiff, size)) return kCutShort;
    return std::nullopt;
}

std::vector<uint64_t> subdirectoriesOf(TIFF* tiff) {
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) || !offsets) return {};
    return std::vector<uint64_t>(offsets, offsets + count);
}

bool isTiff(const QByteArray& bytes) {
    return bytes.size() >= 8 && (std::memcmp(bytes.constData(), "II*\0", 4) == 0 || std::memcmp(bytes.constData(), "MM\0*", 4) == 0);
}

// Writers put the first directory after the data: a file cut short loses it.
bool firstDirectoryInside(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + 4;
    const quint32 offset = bytes[0] == 'I' ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                                           : quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
    return offset < quint64(bytes.size());
}

}  // namespace

namespace RawLayout {

std::optional<Failure> problem(const QByteArray& bytes) {
    if (!isTiff(bytes)) return std::nullopt;
    if (!firstDirectoryInside(bytes)) return kCutShort;
    const ReadWarnings warnings;
    const TiffFile tiff = openTiffInMemory(bytes);
    if (!tiff) return warnings.problems().isEmpty() ? kCutShort : Failure{QStringLiteral("is damaged (%1)").arg(warnings.problems().front())};
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    std::vector<uint64_t> subdirectories;
    do {
        if (auto found = directoryProblem(tiff.get(), bytes.size(), limit)) return found;
        for (const uint64_t offset : subdirectoriesOf(tiff.get())) subdirectories.push_back(offset);
    } while (TIFFReadDirectory(tiff.get()));
    for (const uint64_t offset : subdirectories)
        if (TIFFSetSubDirectory(tiff.get(), offset))
            if (auto found = directoryProblem(tiff.get(), bytes.size(), limit)) return found;
    return std::nullopt;
}

}  // namespace RawLayout
