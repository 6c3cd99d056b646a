#include "imaging/read_warnings.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <tiffio.h>

namespace {

thread_local ReadWarnings* active = nullptr;
QtMessageHandler previousQt = nullptr;
TIFFErrorHandler previousTiffError = nullptr;
TIFFErrorHandler previousTiffWarning = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt's readers pass libpng's remarks (an odd colour profile) on as information, not as warnings.
    const bool problem = type == QtWarningMsg || type == QtCriticalMsg;
    if (type != QtFatalMsg && ReadWarnings::collect(message, problem)) return;
    if (previousQt)
        previousQt(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void onTiff(bool problem, TIFFErrorHandler previous, const char* module, const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const QString text = QString::vasprintf(format, copy);
    va_end(copy);
    if (ReadWarnings::collect(text, problem)) return;  // the module is a function's or a placeholder's name
    if (previous) previous(module, format, arguments);
}

void onTiffError(const char* module, const char* format, va_list arguments) {
    onTiff(true, previousTiffError, module, format, arguments);
}

void onTiffWarning(const char* module, const char* format, va_list arguments) {
    onTiff(false, previousTiffWarning, module, format, arguments);
}

}  // namespace

ReadWarnings::ReadWarnings() : outer_(active) {
    // Installed once, chained to whatever handled messages before.
    static std::once_flag once;
    std::call_once(once, [] {
        previousQt = qInstallMessageHandler(onQtMessage);
        previousTiffError = TIFFSetErrorHandler(onTiffError);
        previousTiffWarning = TIFFSetWarningHandler(onTiffWarning);
    });
    active = this;
}

ReadWarnings::~ReadWarnings() { active = outer_; }

bool ReadWarnings::collect(const QString& message, bool problem) {
    if (!active) return false;
    if (problem) active->problems_.append(message.trimmed());
    return true;
}
