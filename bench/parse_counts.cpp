#include "parse_counts.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <jpeglib.h>
#include <mutex>
#include <png.h>
#include <tiffio.h>

namespace {

std::mutex watching;
std::string watched;
std::atomic<int> opens{0}, decoders{0}, metadata{0};

void noteOpen(const char* path) {
    const std::lock_guard lock(watching);
    // The strings are compared exactly; a null path or an empty watch counts nothing.
    if (path && !watched.empty() && watched == path) ++opens;
}

// The library's own definition of a function this executable stands in for.
template <class Function>
Function next(const char* name) {
    // dlsym yields an object pointer, so it is copied bit for bit into the function pointer, which
    // must be the same size.
    static_assert(sizeof(Function) == sizeof(void*));
    void* symbol = ::dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "parse counts: no %s\n", name);
        // Nothing could be forwarded without the real function, so the run stops.
        std::abort();
    }
    Function function;
    std::memcpy(&function, &symbol, sizeof symbol);
    return function;
}

mode_t modeOf(int flags, va_list arguments) {
    // A mode argument exists only when the flags create a file; O_TMPFILE spans more than one bit,
    // so all of its bits must be set. Otherwise 0 is passed on, and the real call ignores it.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace

void watch(const std::string& path) {
    const std::lock_guard lock(watching);
    watched = path;
    opens = decoders = metadata = 0;
}

ParseCounts counted() { return {opens, decoders, metadata}; }

extern "C" {

#define TONAVEX_COUNTED_OPEN(name)                                                   \
    int name(const char* path, int flags, ...) {                                     \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);        \
        va_list arguments;                                                           \
        va_start(arguments, flags);                                                  \
        const mode_t mode = modeOf(flags, arguments);                                \
        va_end(arguments);                                                           \
        noteOpen(path);                                                              \
        return real(path, flags, mode);                                              \
    }
TONAVEX_COUNTED_OPEN(open)
TONAVEX_COUNTED_OPEN(open64)

#define TONAVEX_COUNTED_OPENAT(name)                                                 \
    int name(int folder, const char* path, int flags, ...) {                         \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);   \
        va_list arguments;                                                           \
        va_start(arguments, flags);                                                  \
        const mode_t mode = modeOf(flags, arguments);                                \
        va_end(arguments);                                                           \
        noteOpen(path);                                                              \
        return real(folder, path, flags, mode);                                      \
    }
TONAVEX_COUNTED_OPENAT(openat)
TONAVEX_COUNTED_OPENAT(openat64)

#define TONAVEX_COUNTED_FOPEN(name)                                                  \
    FILE* name(const char* path, const char* mode) {                                 \
        static const auto real = next<FILE* (*)(const char*, const char*)>(#name);   \
        noteOpen(path);                                                              \
        return real(path, mode);                                                     \
    }
TONAVEX_COUNTED_FOPEN(fopen)
TONAVEX_COUNTED_FOPEN(fopen64)

void png_read_info(png_structp png, png_infop info) {
    // A function-local static: the lookup happens on the first call only, and its initialisation
    // is thread-safe.
    static const auto real = next<void (*)(png_structp, png_infop)>("png_read_info");
    ++decoders;
    real(png, info);
}

int jpeg_read_header(j_decompress_ptr info, boolean requireImage) {
    static const auto real = next<int (*)(j_decompress_ptr, boolean)>("jpeg_read_header");
    ++decoders;
    return real(info, requireImage);
}

// Every way of opening a TIFF ends here.
TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
                        TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                        TIFFUnmapFileProc unmap, TIFFOpenOptions* options) {
    static const auto real = next<decltype(&TIFFClientOpenExt)>("TIFFClientOpenExt");
    ++decoders;
    return real(name, mode, handle, read, write, seek, close, size, map, unmap, options);
}

}  // extern "C"

// The metadata library's two ways in from outside: a path and bytes in memory.
Exiv2::Image::AutoPtr Exiv2::ImageFactory::open(const std::string& path, bool useCurl) {
    // A C++ member is found by its mangled symbol name; each call counts one picture opened,
    // whatever path or buffer it gets.
    static const auto real =
        next<Exiv2::Image::AutoPtr (*)(const std::string&, bool)>("_ZN5Exiv212ImageFactory4openERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEb");
    ++metadata;
    return real(path, useCurl);
}

Exiv2::Image::AutoPtr Exiv2::ImageFactory::open(const Exiv2::byte* data, long size) {
    static const auto real = next<Exiv2::Image::AutoPtr (*)(const Exiv2::byte*, long)>("_ZN5Exiv212ImageFactory4openEPKhl");
    ++metadata;
    return real(data, size);
}
