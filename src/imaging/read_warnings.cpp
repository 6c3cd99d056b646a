#include "imaging/read_warnings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#include <tiffio.h>
#include <utility>
#include <vector>

namespace {

// The living collectors with their threads, innermost last. Not thread_local:
// this code also lives in a plug-in, and every thread that prints a message
// would get the plug-in's dynamic thread storage, which the leak checker
// cannot walk.
std::mutex collecting;
std::vector<std::pair<std::thread::id, ReadWarnings*>> collectors;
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

ReadWarnings::ReadWarnings() {
    // Installed once, chained to whatever handled messages before.
    static std::once_flag once;
    std::call_once(once, [] {
        previousQt = qInstallMessageHandler(onQtMessage);
        previousTiffError = TIFFSetErrorHandler(onTiffError);
        previousTiffWarning = TIFFSetWarningHandler(onTiffWarning);
    });
    const std::lock_guard lock(collecting);
    collectors.emplace_back(std::this_thread::get_id(), this);
}

ReadWarnings::~ReadWarnings() {
    const std::lock_guard lock(collecting);
    std::erase_if(collectors, [this](const auto& entry) { return entry.second == this; });
}

bool ReadWarnings::collect(const QString& message, bool problem) {
    const std::lock_guard lock(collecting);
    const auto innermost = std::find_if(collectors.rbegin(), collectors.rend(),
                                        [](const auto& entry) { return entry.first == std::this_thread::get_id(); });
    if (innermost == collectors.rend()) return false;
    if (problem) innermost->second->problems_.append(message.trimmed());
    return true;
}
