#include "imaging/intake/raw_layout.h"

#include <QtEndian>
#include <cstring>
#include <functional>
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

// Whether the directory at `offset` has an entry for `tag` among its own
// bytes: libtiff drops an entry whose value it cannot read, LibRaw does not.
bool hasEntry(const QByteArray& bytes, uint64_t offset, uint16_t tag) {
    const auto shortAt = [&](uint64_t at) -> std::optional<uint16_t> {
        if (at > uint64_t(bytes.size()) - 2) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
        return bytes[0] == 'I' ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const std::optional<uint16_t> entries = shortAt(offset);
    for (uint32_t i = 0; entries && i < *entries; ++i)
        if (shortAt(offset + 2 + 12 * uint64_t(i)) == tag) return true;
    return false;
}

// A colour filter pattern with its repeat, as long as the repeat says, and
// readable. LibRaw reads the pattern from wherever its entry points and
// guesses the repeat from its length; one whose value lay past the file's
// end, or 36 long with no repeat, took the process down with it.
bool patternReadable(TIFF* tiff, const QByteArray& bytes) {
    if (!hasEntry(bytes, TIFFCurrentDirOffset(tiff), TIFFTAG_CFAPATTERN)) return true;
    const uint16_t* repeat = nullptr;
    uint16_t count = 0;
    const uint8_t* pattern = nullptr;
    return TIFFGetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, &repeat) && repeat &&
           TIFFGetField(tiff, TIFFTAG_CFAPATTERN, &count, &pattern) && pattern &&
           count == uint32_t(repeat[0]) * repeat[1];
}

std::optional<Failure> directoryProblem(TIFF* tiff, const QByteArray& bytes, PixelLimit& limit) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!limit.admits(width, height, 12)) return *limit.refusal();
    if (!dataInside(tiff, bytes.size())) return kCutShort;
    if (!patternReadable(tiff, bytes))
        return Failure{QStringLiteral("is damaged (its colour filter pattern cannot be read)")};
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

// Visits the main chain of directories, then their sub-directories, until
// `visit` answers something.
template <class Answer>
std::optional<Answer> firstAnswer(TIFF* tiff, const std::function<std::optional<Answer>(TIFF*)>& visit) {
    std::vector<uint64_t> subdirectories;
    do {
        if (std::optional<Answer> answer = visit(tiff)) return answer;
        for (const uint64_t offset : subdirectoriesOf(tiff)) subdirectories.push_back(offset);
    } while (TIFFReadDirectory(tiff));
    for (const uint64_t offset : subdirectories)
        if (TIFFSetSubDirectory(tiff, offset))
            if (std::optional<Answer> answer = visit(tiff)) return answer;
    return std::nullopt;
}

// Sensor data: a colour filter array or linear raw samples, what every raw
// directory of a DNG holds too. A DNG's version tag alone proves nothing: a
// tool that copies every tag may leave it on a plain RGB TIFF.
std::optional<bool> sensorData(TIFF* tiff) {
    uint16_t photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
    constexpr uint16_t kColourFilterArray = 32803, kLinearRaw = 34892;
    return photometric == kColourFilterArray || photometric == kLinearRaw ? std::optional<bool>(true) : std::nullopt;
}

}  // namespace

namespace RawLayout {

bool holdsSensorData(const QByteArray& bytes) {
    if (!isTiff(bytes)) return false;
    if (bytes.size() >= 11 && std::memcmp(bytes.constData() + 8, "CR\2", 3) == 0) return true;
    const ReadWarnings quiet;  // a damaged TIFF is for its decoder to report
    const TiffFile tiff = openTiffInMemory(bytes);
    return tiff && firstAnswer<bool>(tiff.get(), sensorData).value_or(false);
}

std::optional<Failure> problem(const QByteArray& bytes) {
    if (!isTiff(bytes)) return std::nullopt;
    if (!tiffDirectoryInside(bytes)) return kCutShort;
    const ReadWarnings warnings;
    const TiffFile tiff = openTiffInMemory(bytes);
    if (!tiff) return warnings.problems().isEmpty() ? kCutShort : Failure{QStringLiteral("is damaged (%1)").arg(warnings.problems().front())};
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    return firstAnswer<Failure>(tiff.get(), [&](TIFF* directory) { return directoryProblem(directory, bytes, limit); });
}

}  // namespace RawLayout
