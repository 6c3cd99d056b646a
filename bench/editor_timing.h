#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "editor/main_screen_view_controller.h"

// Timing the editor as its user waits for it, shared by the benchmarks that drive it.
namespace EditorTiming {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double millis(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The editor the benchmarks drive: on screen at 1540 x 1000, its settings in
// a folder of its own that the benchmark may write to, the moment after
// showing it past.
struct BenchEditor {
    BenchEditor() : defaults(dir.filePath(QStringLiteral("Tonavex.cbor"))), editor(state, defaults) {
        editor.resize(1540, 1000);
        editor.show();
        settle(200);
    }
    QTemporaryDir dir;
    EditingState state;
    UserDefaults defaults;
    MainScreenViewController editor;
};

// Runs `trigger` and waits for the next composed preview.
inline double untilPreview(MainScreenViewController& editor, const std::function<void()>& trigger) {
    QEventLoop loop;
    const auto connection = QObject::connect(&editor, &MainScreenViewController::previewReady, &loop, &QEventLoop::quit);
    const double ms = millis([&] {
        trigger();
        loop.exec();
    });
    QObject::disconnect(connection);
    return ms;
}

// An export to `out` with the editor's settings, until it is written.
inline double exportOnce(MainScreenViewController& editor, const QString& out) {
    return millis([&] {
        editor.exportToPath(out, 0.9);
        while (editor.lastExportedImage().isNull() || editor.isExportingPhoto()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}

}  // namespace EditorTiming
