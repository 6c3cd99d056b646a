/*
 * Encodes a premultiplied RGBA picture as a single-frame GIF in memory. encode unpremultiplies it,
 * quantise has libimagequant build a palette of at most 256 colours and a dithered index for each
 * pixel, and writeGif streams the palette, an optional transparency block and the index rows
 * through giflib into a QByteArray.
 */
#include "imaging/gif_encoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>
#include <vector>

#include "imaging/pixel_layout.h"

namespace {

struct Quantised {
    std::vector<unsigned char> indices;
    liq_palette palette{};
};

// Lets unique_ptr free each libimagequant object with its own destroy function, so every early
// return in quantise releases whatever was already created.
template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* p) const { if (p) Destroy(p); }
};
using Attr = std::unique_ptr<liq_attr, Deleter<liq_attr, liq_attr_destroy>>;
using LiqImage = std::unique_ptr<liq_image, Deleter<liq_image, liq_image_destroy>>;
using LiqResult = std::unique_ptr<liq_result, Deleter<liq_result, liq_result_destroy>>;

bool quantise(const cv::Mat& straightRgba, Quantised& out) {
    Attr attr(liq_attr_create());
    if (!attr) return false;
    // The library reads the rows back to back with no stride, which is why encode passes a
    // continuous matrix.
    LiqImage image(liq_image_create_rgba(attr.get(), straightRgba.data, straightRgba.cols, straightRgba.rows, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) return false;
    LiqResult result(raw);
    // Dithering is set on the result before remapping, since the remapping step is where it is
    // applied; 1.0 is full dithering.
    liq_set_dithering_level(result.get(), 1.0f);
    out.indices.resize(straightRgba.total());
    if (liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()) != LIQ_OK)
        return false;
    // The palette is copied out by value because it belongs to the result, which is destroyed on
    // return.
    out.palette = *liq_get_palette(result.get());
    return true;
}

// giflib's write callback: each chunk is appended to the QByteArray handed to EGifOpen, and the
// full length is reported as written.
int append(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// The colour table must have a power-of-two size; the first transparent entry
// (if any) is announced by a graphics control block.
bool writeGif(const Quantised& q, int width, int height, QByteArray& out) {
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append, &error);
    if (!gif) return false;
    // GifBitSize gives the bits the colour count needs, so 200 colours take 8 bits and a 256-entry
    // table; only the first count entries are filled below.
    const int tableSize = 1 << GifBitSize(int(q.palette.count));
    ColorMapObject* map = GifMakeMapObject(tableSize, nullptr);
    int transparent = NO_TRANSPARENT_COLOR;
    for (unsigned i = 0; i < q.palette.count; ++i) {
        map->Colors[i] = {q.palette.entries[i].r, q.palette.entries[i].g, q.palette.entries[i].b};
        // An entry with alpha below 128 counts as transparent; only the first such index is
        // announced, and later ones are written with their colour alone.
        if (transparent == NO_TRANSPARENT_COLOR && q.palette.entries[i].a < 128) transparent = int(i);
    }
    bool ok = EGifPutScreenDesc(gif, width, height, map->BitsPerPixel, 0, map) == GIF_OK;
    if (ok && transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    // The image covers the whole screen from the origin, is not interlaced, and uses the global
    // colour table.
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(q.indices.data() + size_t(y) * width), width) == GIF_OK;
    GifFreeMapObject(map);
    // The file is closed even after a failure, which frees the giflib handle; the result is true
    // only if every step and the close succeeded.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace

namespace GifEncoder {

QByteArray encode(const cv::Mat& rgbaPremultiplied) {
    constexpr int kLargestSide = 65535;  // the format's 16-bit dimensions
    if (rgbaPremultiplied.cols > kLargestSide || rgbaPremultiplied.rows > kLargestSide) return {};
    const cv::Mat straight = PixelLayout::unpremultiplied(rgbaPremultiplied);
    Quantised q;
    QByteArray out;
    // A matrix that is not continuous is first copied into one block for libimagequant.
    if (!quantise(straight.isContinuous() ? straight : straight.clone(), q)) return {};
    if (!writeGif(q, straight.cols, straight.rows, out)) return {};
    return out;
}

}  // namespace GifEncoder
