#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

// Qt's reader over a picture file's bytes, already read into memory: the
// size, the frames and the pixels all come from the one read of the file.
// Orientation is left to the caller, which takes it from the metadata.
class PictureReader {
public:
    explicit PictureReader(const QByteArray& bytes);
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    QImageReader& reader() { return reader_; }

private:
    QBuffer device_;
    QImageReader reader_;
};

// The stored size of a picture's first frame as this program's decoders read
// it: a PNG's from its header chunk, a TIFF's from its first directory, any
// other from Qt's reader. Invalid when none can tell.
QSize storedPictureSize(const QByteArray& bytes);
