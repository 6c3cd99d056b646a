#pragma once

#include <QStringList>
#include <QtGlobal>

// The messages image libraries print while one picture is read. While a
// collector lives, every message its thread's decoders send (through Qt, or
// libtiff's own handlers) goes to it instead of the terminal; other threads,
// and messages outside a read, are untouched. Qt's warnings and libtiff's
// errors mean the picture is not what it should be and are kept; the rest
// (libtiff's warnings about tags it finds odd, libpng's remarks on a colour
// profile) say nothing about the pixels and go no further.
class ReadWarnings {
public:
    ReadWarnings();
    ~ReadWarnings();
    ReadWarnings(const ReadWarnings&) = delete;
    ReadWarnings& operator=(const ReadWarnings&) = delete;

    const QStringList& problems() const { return problems_; }

    // For the message handlers: true when a collector of this thread took it.
    static bool collect(const QString& message, bool problem);

private:
    QStringList problems_;
};
