/*
 * Feeds LibRaw exposure readings through RawMetadata::add together with bytes the metadata library
 * cannot parse. As a result, the EXIF dictionary holds only what is derived from libraw_data_t.
 * Plausible readings become rational strings, and readings of zero, vanishing, huge, infinite or
 * NaN size are expected to be left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "imaging/intake/raw_metadata.h"

namespace {

using namespace ImageProperty;

struct LibRawReading {
    const char* name;
    float shutter, aperture, focal, iso;
    const char *exposureTime, *fNumber, *focalLength, *isoSpeed;  // null: left out
};
// gtest prints each parameter by its name.
void PrintTo(const LibRawReading& r, std::ostream* os) { *os << r.name; }

class RawMetadataFromLibRaw : public testing::TestWithParam<LibRawReading> {};

// Bytes the metadata library cannot parse leave what LibRaw read, which a
// damaged file may fill with values no integer holds.
TEST_P(RawMetadataFromLibRaw, KeepsWhatACameraRecords) {
    const LibRawReading& r = GetParam();
    // make_unique value-initialises the struct, so each field not set below is zero.
    const auto raw = std::make_unique<libraw_data_t>();
    raw->other.shutter = r.shutter;
    raw->other.aperture = r.aperture;
    raw->other.focal_len = r.focal;
    raw->other.iso_speed = r.iso;
    // A negative timestamp must give no DateTimeOriginal.
    raw->other.timestamp = -1;
    ImageProperties properties;
    RawMetadata::add(QByteArray("not a picture"), *raw, properties);
    const QVariantMap exif = properties.value(kExifDictionary).toMap();
    const auto expect = [&](const char* key, const char* value) {
        // A null expectation compares with an empty string, which is also what an absent key reads
        // as.
        EXPECT_EQ(exif.value(QString::fromLatin1(key)).toString(), QString::fromLatin1(value ? value : "")) << key;
    };
    expect("ExposureTime", r.exposureTime);
    expect("FNumber", r.fNumber);
    expect("FocalLength", r.focalLength);
    expect("ISOSpeedRatings", r.isoSpeed);
    EXPECT_FALSE(exif.contains(QStringLiteral("DateTimeOriginal")));
}

constexpr float kInfinity = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();

// f/2.8 becomes 28/10 and a 35 focal length 350/10, while the 1/250 shutter keeps its own
// rational; the generator names each instance by its name field, which therefore holds only
// letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, RawMetadataFromLibRaw,
    testing::Values(LibRawReading{"a_camera_s", 1.f / 250, 2.8f, 35, 200, "1/250", "28/10", "350/10", "200"},
                    LibRawReading{"a_long_exposure", 2.5f, 16, 600, 50, "25/10", "160/10", "6000/10", "50"},
                    LibRawReading{"none_recorded", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
                    LibRawReading{"tiny", 1e-12f, 1e-12f, 1e-12f, 1e-12f, nullptr, nullptr, nullptr, nullptr},
                    LibRawReading{"huge", 1e30f, 1e30f, 1e30f, 1e30f, nullptr, nullptr, nullptr, nullptr},
                    LibRawReading{"infinite", kInfinity, kInfinity, kInfinity, kInfinity, nullptr, nullptr, nullptr,
                                  nullptr},
                    LibRawReading{"not_a_number", kNaN, kNaN, kNaN, kNaN, nullptr, nullptr, nullptr, nullptr}),
    [](const testing::TestParamInfo<LibRawReading>& info) { return std::string(info.param.name); });

}  // namespace
