/*
 * Opens TIFFs with libtiff, either from a path with its messages silenced or from a QByteArray
 * through client procedures that move a Memory cursor over the bytes. Each in-memory open
 * allocates one Memory. Once TIFFClientOpen succeeds, libtiff holds it and closeMemory frees it
 * when TIFFClose runs. tiffDirectoryInside reads only the header's first directory offset, without
 * libtiff.
 */
#include "imaging/tiff_file.h"

#include <QFile>
#include <algorithm>

namespace {

// Returning 1 tells libtiff the message is handled, so its global handlers are not called.
int quietly(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The procedures through which libtiff reads a file held in memory.
struct Memory {
    // A reference, so the caller's array must outlive the open TIFF.
    const QByteArray& bytes;
    toff_t at = 0;
};

Memory& memoryOf(thandle_t handle) { return *static_cast<Memory*>(handle); }

tmsize_t readMemory(thandle_t handle, void* into, tmsize_t size) {
    Memory& memory = memoryOf(handle);
    const toff_t length = toff_t(memory.bytes.size());
    // A cursor at or past the end reads nothing. A seek may leave it beyond the bytes, and
    // otherwise the count is clipped to what remains.
    const tmsize_t count = memory.at >= length ? 0 : tmsize_t(std::min<toff_t>(toff_t(size), length - memory.at));
    std::copy_n(memory.bytes.constData() + memory.at, count, static_cast<char*>(into));
    memory.at += toff_t(count);
    return count;
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    Memory& memory = memoryOf(handle);
    // Any whence other than SEEK_CUR or SEEK_END counts from the start. The offset is not
    // bounds-checked here, and readMemory copes with a cursor past the end.
    const toff_t base = whence == SEEK_CUR ? memory.at : whence == SEEK_END ? toff_t(memory.bytes.size()) : 0;
    memory.at = base + offset;
    return memory.at;
}

int closeMemory(thandle_t handle) {
    delete &memoryOf(handle);
    return 0;
}

toff_t sizeOfMemory(thandle_t handle) { return toff_t(memoryOf(handle).bytes.size()); }

// Mapping hands libtiff the bytes themselves: strips are decoded without a copy.
int mapMemory(thandle_t handle, void** base, toff_t* size) {
    // The cast only fits libtiff's signature, since the file is opened with mode "r".
    const QByteArray& bytes = memoryOf(handle).bytes;
    *base = const_cast<char*>(bytes.constData());
    *size = toff_t(bytes.size());
    return 1;
}

// Nothing to release: the bytes belong to the caller.
void unmapMemory(thandle_t, void*, toff_t) {}

}  // namespace

TiffFile openTiffQuietly(const QString& path) {
    // The options are freed when this function returns.
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietly, nullptr);
    // The path is converted to the local 8-bit encoding. When libtiff fails it returns null,
    // giving a null TiffFile, and unique_ptr never calls TIFFClose on null.
    return TiffFile(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options.get()), TIFFClose);
}

TiffFile openTiffInMemory(const QByteArray& bytes) {
    auto* memory = new Memory{bytes};
    TIFF* tiff = TIFFClientOpen("memory", "r", memory, readMemory, refuseWrite, seekMemory, closeMemory, sizeOfMemory,
                                mapMemory, unmapMemory);
    if (!tiff) delete memory;  // libtiff closes the handle only once it is open
    return TiffFile(tiff, TIFFClose);
}

// Reads the 32-bit offset in bytes 4 to 7, little-endian when the first byte is 'I' and big-endian
// otherwise. For example, "II" followed by 08 00 00 00 gives offset 8. The magic number is not
// checked.
bool tiffDirectoryInside(const QByteArray& bytes) {
    if (bytes.size() < 8) return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + 4;
    const quint32 offset = bytes[0] == 'I' ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                                           : quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
    // An offset at or past the last byte counts as outside, so an 8-byte file with offset 8 gives
    // false.
    return offset < quint64(bytes.size());
}
