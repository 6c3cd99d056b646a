#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <set>

#include "editor/export_formats.h"
#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "imaging/temporary_directory.h"
#include "model/built_in_presets.h"
#include "model/preset_archive.h"
#include "support/export_view.h"
#include "support/fake_clock.h"
#include "support/heif_fixture.h"
#include "support/image_files.h"
#include "support/raw_fixture.h"
#include "support/synthetic.h"
#include "widgets/dark_theme.h"
#include "widgets/gradient_slider.h"
#include "widgets/preview_canvas.h"
#include "widgets/window_edges.h"

// The editor driven without a screen: each test opens a small photo and waits
// for the editor to be idle with its first preview.
class MainScreenTest : public QObject {
    Q_OBJECT

private:
    // The clocks of the editors alive: waiting for an idle editor lets their quiet moments end at once.
    static std::set<FakeClock*>& liveClocks() {
        static std::set<FakeClock*> clocks;
        return clocks;
    }

    struct Editor {
        Editor() { liveClocks().insert(&clock); }
        ~Editor() { liveClocks().erase(&clock); }
        FakeClock clock;
        QTemporaryDir dir;
        EditingState state;
        std::unique_ptr<UserDefaults> defaults;
        std::unique_ptr<MainScreenViewController> editor;
        QString photo;
    };

    // An editor on screen that opens `name`, a photo written with `bytes`.
    std::unique_ptr<Editor> openEditorOn(const QString& name, const std::string& bytes, const PresetList& userPresets = {}) {
        auto e = std::make_unique<Editor>();
        e->defaults = std::make_unique<UserDefaults>(e->dir.filePath("Tonavex.cbor"));
        if (!userPresets.empty()) e->defaults->setValue(UserDefaults::kUserPresets, archivePresetList(userPresets));
        e->editor = std::make_unique<MainScreenViewController>(e->state, *e->defaults, nullptr,
                                                               MainScreenViewController::Variant::Application, &e->clock);
        e->editor->resize(1400, 900);
        e->editor->show();
        e->photo = e->dir.filePath(name);
        fixtures::writeFile(QFile::encodeName(e->photo).toStdString(), bytes);
        e->editor->updateSelectedImageToBeFilteredWithPath(e->photo);
        return e;
    }

    std::unique_ptr<Editor> openEditor(const PresetList& userPresets = {}) {
        return openEditorOn("harbour.jpg", fixtures::jpegWithMetadata(fixtures::gradientWithShadow(400, 600), 1), userPresets);
    }

    // Once the opening's window has gone, the editor's window is active with
    // the focus on `widget`, or on the window itself when none is given.
    static bool focusOn(MainScreenViewController& ed, QWidget* widget = nullptr) {
        const bool openingGone = QTest::qWaitFor([&] {
            const auto* opening = ed.findChild<QDialog*>();
            return !opening || !opening->isVisible();
        }, 10000);
        ed.activateWindow();
        if (widget) widget->setFocus();
        return openingGone && QTest::qWaitFor([&] { return widget ? QApplication::focusWidget() == widget : ed.isActiveWindow(); });
    }

    static bool waitIdle(MainScreenViewController& editor, int ms = 300000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(20);
            for (FakeClock* c : liveClocks())
                if (c->isArmed()) c->fire();
            if (editor.isIdleWithPreview()) return true;
        }
        return false;
    }

    // A waiting photo opens through two timers (100 ms, then 300 ms). Timers
    // fire in the order they fall due, so once a chain started later, with
    // twice those delays, has run, any such opening already started has run too.
    static bool afterThePendingOpening() {
        bool passed = false;
        QTimer::singleShot(200, Qt::PreciseTimer, [&passed] { QTimer::singleShot(600, Qt::PreciseTimer, [&passed] { passed = true; }); });
        return QTest::qWaitFor([&passed] { return passed; }, 60000);
    }

    // A dialog of the editor's that is open now (closed ones wait to be deleted).
    template <typename T>
    static T* shown(QWidget& editor, const QString& name = {}) {
        for (T* w : editor.findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

private slots:
    // Every text role is readable on what it stands on, in every state:
    // 4.5:1 enabled, 3:1 disabled (the relative luminance of sRGB).
    void theDarkThemeIsReadable() {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double x = luminance(a), y = luminance(b);
            return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
        };
        const QPalette p = darkPalette();
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
            {QPalette::Text, QPalette::AlternateBase}, {QPalette::ButtonText, QPalette::Button},
            {QPalette::ButtonText, QPalette::Window}, {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::PlaceholderText, QPalette::Base}};
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const auto& [text, ground] : pairs) {
                const double least = group == QPalette::Disabled || text == QPalette::PlaceholderText ? 3.0 : 4.5;
                QVERIFY2(contrast(p.color(group, text), p.color(group, ground)) >= least,
                         qPrintable(QStringLiteral("group %1, roles %2 on %3").arg(group).arg(text).arg(ground)));
            }
    }

    // Edges and corners within six pixels resize; the opposite edges stay and
    // the minimum size holds.
    void windowEdgesAndTheirGeometry() {
        const QSize size(800, 600);
        QCOMPARE(edgesAt(QPointF(2, 300), size, 6), Qt::Edges(Qt::LeftEdge));
        QCOMPARE(edgesAt(QPointF(797, 598), size, 6), Qt::RightEdge | Qt::BottomEdge);
        QCOMPARE(edgesAt(QPointF(400, 300), size, 6), Qt::Edges());
        const QRect start(100, 100, 800, 600);
        QCOMPARE(resizedGeometry(start, Qt::RightEdge, QPoint(50, 9), QSize(300, 200)), QRect(100, 100, 850, 600));
        QCOMPARE(resizedGeometry(start, Qt::LeftEdge | Qt::TopEdge, QPoint(-20, 30), QSize(300, 200)), QRect(80, 130, 820, 570));
        QCOMPARE(resizedGeometry(start, Qt::LeftEdge, QPoint(700, 0), QSize(300, 200)), QRect(600, 100, 300, 600));
    }

    // Where the window system offers no resize (as here), the window is resized by hand.
    void aFramelessWindowResizesByItsEdge() {
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setMinimumSize(300, 200);
        window.setGeometry(50, 50, 640, 480);
        new WindowEdges(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(638, 240));
        QTest::mouseMove(handle, QPoint(738, 260));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(738, 260));
        QCOMPARE(window.size(), QSize(740, 480));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(300, 240));  // inside: nothing
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 240));
        QCOMPARE(window.size(), QSize(740, 480));
    }

    void openingReachesIdleWithAnEnhancedPreview() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->history().arrayMonitoredActions().size(), size_t(1));
        QCOMPARE(e->editor->flag_current_Preview_Style(), 1);
        QCOMPARE(e->editor->currentZooomFactor(), 1.0f);
        QCOMPARE(e->editor->zoomText(), QStringLiteral("Zoom: 100 %"));
        QCOMPARE(e->editor->imageInfoText().left(11), QStringLiteral("harbour.jpg"));
        QVERIFY(e->editor->imgFilteredOriginal().pixelSize() == e->editor->imgToBeFilter().pixelSize());
        QVERIFY(cv::norm(e->editor->imgFilteredOriginal().pixels(), e->editor->imgToBeFilter().pixels(), cv::NORM_INF) > 0);
    }

    // Requests during a run are not dropped: they wait, merged into one run
    // that starts when the first ends.
    void requestsDuringARunBecomeOneRunAfterIt() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        e->editor->applyCustomEnhanceFilter();
        QVERIFY(e->editor->isRunningAlgorithm());
        e->editor->applyCustomEnhanceFilter();
        e->editor->enhanceImageWithSliderValue(40, true);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->runsStarted(), runs + 2);
    }

    // Zoom, then change the HDR amount before the zoom's crop: the change
    // waits for the new part and is rendered with it, once; the old part's
    // result never meets the new view.
    void anAmountChangedWhileTheZoomSettlesIsRenderedOnTheNewPart() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        const QSize whole = e->editor->imgToBeFilter().pixelSize();
        e->editor->btnZoomInTapped();
        e->editor->settingsPanel()->slider(*sliderSpecNamed(QStringLiteral("sliderHDRAmount")))->setValue(40);
        e->editor->sliderHDRAmountValueChanged(40);  // the slider's release
        QCOMPARE(e->editor->runsStarted(), runs);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->runsStarted(), runs + 1);
        QCOMPARE(e->editor->imgFilteredOriginal().pixelSize(), e->editor->imgToBeFilter().pixelSize());
        QVERIFY(e->editor->imgToBeFilter().pixelSize() != whole);
        QCOMPARE(e->editor->history().arrayMonitoredActions().back().presetSettingObj->HdrAmount().floatValue(), 40.0f);
    }

    void withHdrAndAceOffTheEngineDoesNotRun() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        e->editor->findChild<QCheckBox*>("checkHDR")->setChecked(false);
        e->editor->checkHdrTapped();
        QVERIFY(waitIdle(*e->editor));
        // Neutral adjustments on an unchanged HDR step: the preview is the visible part itself.
        QCOMPARE(cv::norm(e->editor->imgFilteredOriginal().pixels(), e->editor->imgToBeFilter().pixels(), cv::NORM_INF), 0.0);
        const QStringList left = QDir(temporaryDirectory()).entryList({"step-*", "InputForHDRAlgo_*"}, QDir::AllEntries);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        QCOMPARE(e->editor->history().arrayMonitoredActions().size(), size_t(2));
    }

    void twoZoomClicksStartOneRun() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        e->editor->btnZoomInTapped();
        e->clock.moveTo(e->clock.now() + 300);
        e->editor->btnZoomInTapped();  // within the first one's quiet moment: it starts again
        QCOMPARE(e->clock.due(), e->clock.now() + 500);
        QCOMPARE(e->editor->runsStarted(), runs);
        e->clock.fire();
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->runsStarted(), runs + 1);
        QCOMPARE(e->editor->zoomText(), QStringLiteral("Zoom: 120 %"));
    }

    void singleAndSplitShareARunDualNeedsItsOwn() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        e->editor->btnSingleSplitDualModeTapped(0);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->runsStarted(), runs);
        e->editor->btnSingleSplitDualModeTapped(2);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->runsStarted(), runs + 1);
        QCOMPARE(e->editor->flag_current_Preview_Style(), 2);
    }

    void zoomButtonsStopAtTheLimits() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        for (int i = 0; i < 8; ++i) e->editor->btnZoomInTapped();
        QCOMPARE(e->editor->zoomText(), QStringLiteral("Zoom: 150 %"));
        QVERIFY(!e->editor->zoomInEnabled());
        for (int i = 0; i < 15; ++i) e->editor->btnZoomOutTapped();
        QCOMPARE(e->editor->zoomText(), QStringLiteral("Zoom: 50 %"));
        QVERIFY(!e->editor->zoomOutEnabled());
        QVERIFY(waitIdle(*e->editor));
    }

    // Ctrl+= and Ctrl+- step like the buttons, Ctrl+0 goes back to fit, and
    // the zoom slider both follows and zooms.
    void zoomKeysAndTheSliderStayInStep() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QSlider* slider = nullptr;
        for (QSlider* s : ed.findChildren<QSlider*>())
            if (s->accessibleName() == QLatin1String("Zoom")) slider = s;
        QVERIFY(slider);
        QVERIFY(focusOn(ed));
        const struct { QKeySequence keys; int zoom; } steps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Equal), 110},
                                                                 {QKeySequence(Qt::CTRL | Qt::Key_Equal), 120},
                                                                 {QKeySequence(Qt::CTRL | Qt::Key_Minus), 110},
                                                                 {QKeySequence(Qt::CTRL | Qt::Key_0), 100}};
        for (const auto& step : steps) {
            QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &ed, step.keys);
            QCOMPARE(ed.zoomText(), QStringLiteral("Zoom: %1 %").arg(step.zoom));
            QCOMPARE(slider->value(), step.zoom);
            e->clock.fire();
            QVERIFY(waitIdle(ed));
        }
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(ed.zoomText(), QStringLiteral("Zoom: %1 %").arg(100 + slider->pageStep()));
        e->clock.fire();
        QVERIFY(waitIdle(ed));
    }

    // Ctrl+1 shows one photo pixel per screen pixel: the part the preview run
    // takes is the photo's own pixels where the frame puts them; the slider
    // reaches it and beyond.
    void realPixelsShowThePhotosOwnPixels() {
        auto e = openEditorOn("large.png", fixtures::encoded(fixtures::texturedScene(1400, 2100), ".png"));
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QSlider* slider = nullptr;
        for (QSlider* s : ed.findChildren<QSlider*>())
            if (s->accessibleName() == QLatin1String("Zoom")) slider = s;
        QVERIFY(slider && focusOn(ed));
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &ed, QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(ed.zoomText(), QStringLiteral("Zoom: 1:1"));
        QVERIFY2(slider->maximum() >= 2 * slider->value() - 1, qPrintable(QString::number(slider->maximum())));
        // Real pixels stay real pixels when the preview takes another size or mode.
        const auto showsOwnPixels = [&](const char* when) {
            e->clock.fire();
            QVERIFY2(waitIdle(ed), when);
            QCOMPARE(ed.zoomText(), QStringLiteral("Zoom: 1:1"));
            const QRectF frame = ed.canvas()->picture().imageFrame;
            const QSizeF devicePixels = frame.size() * ed.devicePixelRatioF();
            QVERIFY2(qAbs(devicePixels.width() - 2100) < 0.01 && qAbs(devicePixels.height() - 1400) < 0.01, when);
            const cv::Mat part = ed.imgToBeFilter().pixels();
            const cv::Rect inPhoto(int(-frame.x()), int(-frame.y()), part.cols, part.rows);
            QVERIFY2(cv::norm(part, ed.inputOriginalImage().pixels()(inPhoto), cv::NORM_INF) == 0, when);
            QVERIFY2(part.total() < ed.inputOriginalImage().pixels().total() / 2, when);  // only the visible part is rendered
        };
        showsOwnPixels("after Ctrl+1");
        ed.resize(ed.width() - 137, ed.height() - 51);
        showsOwnPixels("in a smaller window");
        ed.btnSingleSplitDualModeTapped(2);
        showsOwnPixels("in dual mode");
        slider->setValue(slider->value() + 50);
        QVERIFY(ed.zoomText() != QStringLiteral("Zoom: 1:1"));
        e->clock.fire();
        QVERIFY(waitIdle(ed));
    }

    void dividerAt95ComesBackAt90() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        e->editor->setSplitDividerPercent(95);
        QVERIFY(qAbs(e->editor->lastSplitViewDividerPosPercent() - 95) < 0.5);
        e->editor->startTimerEventWithInterval(0.01f);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->lastSplitViewDividerPosPercent(), 90.0f);
    }


    // Typed values: clamped to the slider, shown in the field's edit format.
    void fieldsClampAndFormat() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        const struct { const char* field; const char* slider; const char* typed; float value; const char* shown; } cases[] = {
            {"txtShadows", "sliderShadows", "-500", -100, "-100.00"},
            {"txtExposure", "sliderExposure", "12.345", 12.345f, "12.35"},
            {"txtTemp", "sliderTemp", "12.345", 12.345f, "12"},
            {"txtDenoise", "sliderDenoise", "0.1234", 0.1234f, "0.12"},
        };
        for (const auto& c : cases) {
            const size_t steps = ed.history().arrayMonitoredActions().size();
            ed.setFieldText(c.field, c.typed);
            ed.textFieldInSettingViewUpdated(c.field);
            QCOMPARE(ed.sliderValue(c.slider), c.value);
            QCOMPARE(ed.fieldText(c.field), QString::fromLatin1(c.shown));
            QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
            QVERIFY(waitIdle(ed));
        }
        QCOMPARE(ed.fieldText("txtDenoise"), QStringLiteral("0.123"));  // refreshed after the run
        const int runs = ed.runsStarted();
        ed.setFieldText("txtHdrAmount", "150");
        ed.textFieldInSettingViewUpdated("txtHdrAmount");
        QCOMPARE(ed.sliderValue("sliderHDRAmount"), 100.0f);
        QCOMPARE(ed.fieldText("txtHdrAmount"), QStringLiteral("100.00"));
        QCOMPARE(ed.currentSigmaValue(), 100.0f);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.runsStarted(), runs + 1);
        ed.textFieldInSettingViewUpdated("txtNotAField");  // nothing happens
    }

    void arrowKeysStepATwentiethOfTheRange() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        ed.isToIncrementValueOnTextField("txtContrast", true);
        QCOMPARE(ed.sliderValue("sliderContrast"), 10.0f);
        QVERIFY(waitIdle(ed));
        ed.isToIncrementValueOnTextField("txtHdrAmount", true);
        QCOMPARE(ed.sliderValue("sliderHDRAmount"), 19.5f);
        QVERIFY(waitIdle(ed));
        ed.setFieldText("txtGlow", "100");
        const size_t steps = ed.history().arrayMonitoredActions().size();
        ed.isToIncrementValueOnTextField("txtGlow", true);
        QCOMPARE(ed.sliderValue("sliderGlow"), 100.0f);
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
        QVERIFY(waitIdle(ed));
        // Keys reach the panel once the window-modal loading window has gone (after 2 s at least).
        QTRY_VERIFY_WITH_TIMEOUT(!ed.findChild<QDialog*>() || !ed.findChild<QDialog*>()->isVisible(), 10000);
        QTest::keyClick(ed.findChild<QLineEdit*>("txtContrast"), Qt::Key_Left);
        QCOMPARE(ed.sliderValue("sliderContrast"), 0.0f);
        QVERIFY(waitIdle(ed));
    }

    // A typed value is one step, though the field reports again when the run
    // disables the panel; two arrow presses in a row are two steps, the
    // second reaching the field because its focus comes back after the run.
    void aTypedValueOrAnArrowPressIsOneStepAndKeepsTheFocus() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        auto* contrast = ed.findChild<QLineEdit*>("txtContrast");
        QVERIFY(focusOn(ed, contrast));
        const size_t steps = ed.history().arrayMonitoredActions().size();
        contrast->selectAll();
        QTest::keyClicks(contrast, "12");
        QTest::keyClick(contrast, Qt::Key_Return);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
        QCOMPARE(QApplication::focusWidget(), contrast);
        for (const float expected : {22.0f, 32.0f}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QVERIFY(waitIdle(ed));
            QCOMPARE(ed.sliderValue("sliderContrast"), expected);
        }
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 3);
        QCOMPARE(QApplication::focusWidget(), contrast);
        // Undo from the field the focus stayed in is the editor's, not the field text's.
        QTest::keyClick(contrast, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.sliderValue("sliderContrast"), 22.0f);
        QCOMPARE(ed.fieldText("txtContrast"), QStringLiteral("22.00"));
        QVERIFY(ed.controlsShowSettings());
    }

    void groupResets() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        const auto edit = [&](const char* field, const char* text) {
            ed.setFieldText(field, text);
            ed.textFieldInSettingViewUpdated(field);
            QVERIFY(waitIdle(ed));
        };
        edit("txtHightlights", "50");
        ed.settingsPanel()->groupSwitch(1)->click();
        QVERIFY(waitIdle(ed));
        const size_t steps = ed.history().arrayMonitoredActions().size();
        ed.btnResetCustomEnhanceTapped(1);
        QCOMPARE(ed.sliderValue("sliderHighlights"), 50.0f);  // switch off: nothing changes
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps);
        edit("txtVignetteSize", "60");
        ed.btnResetCustomEnhanceTapped(5);
        QCOMPARE(ed.sliderValue("sliderVignetteSize"), 20.0f);
        QVERIFY(waitIdle(ed));
        edit("txtRedColorHue", "30");
        edit("txtRedColorSaturation", "40");
        ed.btnResetCustomEnhanceTapped(4);  // the saturation page is shown
        QCOMPARE(ed.sliderValue("sliderRedColorSaturation"), 0.0f);
        QCOMPARE(ed.sliderValue("sliderRedColorHue"), 30.0f);
        QVERIFY(waitIdle(ed));
    }

    void presetsComeBackFromTheControls() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        for (const auto& preset : builtInPresets()) {
            ed.changeSettingAccordingToPreset(*preset);
            QVERIFY(waitIdle(ed));
            const EnhanceSettings back = ed.createPresetObjectFromSettingWithTitle("x")->enhanceSettings();
            const EnhanceSettings& want = preset->enhanceSettings();
#define TONAVEX_SAME(name, setter, initial, ...) \
    QVERIFY2(back.name.floatValue() == want.name.floatValue(), qPrintable(preset->strPresetTitle() + " " #name));
            TONAVEX_ENHANCE_SETTINGS(TONAVEX_SAME)
#undef TONAVEX_SAME
        }
    }

    void presetSelectionFavouritesAndDelete() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        ed.selectPresetRow(6);  // "Smooth"
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.sliderValue("sliderHighlights"), 30.0f);
        ed.btnFavouriteOnPresetCellTapped(6, true);
        QCOMPARE(ed.presetLibrary().arrayCurrentModePresets()[0]->strPresetTitle(), QStringLiteral("Smooth"));
        QCOMPARE(ed.presetLibrary().selectedPresetIndex(), 0);
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("   "), PresetLibrary::kEmptyName);
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("!~"), PresetLibrary::kOnlySpecialCharacters);
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("Mine"), PresetLibrary::kAdded);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("mine"), PresetLibrary::kSameName);
        QCOMPARE(ed.presetLibrary().flag_current_Preset_Mode(), 1);
        QCOMPARE(ed.presetLibrary().selectedPresetIndex(), 0);
        ed.btnDeletePresetOnPresetCellTapped(0);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.presetLibrary().selectedPresetIndex(), -1);
        QVERIFY(ed.presetLibrary().arrayCurrentModePresets().empty());
    }

    void theHundredthUserPresetIsTheLast() {
        PresetList mine;
        for (int i = 0; i < 99; ++i) {
            auto p = HdrSettingObject::init();
            p->setStrPresetTitle(QStringLiteral("Mine %1").arg(i));
            p->setThumnailImage(Image(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(90))));
            mine.push_back(p);
        }
        auto e = openEditor(mine);
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("Hundredth"), PresetLibrary::kAdded);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.presetLibrary().arrayUserHdrPresets().size(), size_t(100));
        ed.btnAddPresetTapped();
        auto* box = ed.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), PresetLibrary::kLimitExceededTitle);
        QCOMPARE(box->informativeText(), PresetLibrary::kLimitExceededMessage);
    }

    void undoRedoWalkAndPresetRestore() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        for (const char* value : {"10", "20", "30"}) {
            ed.setFieldText("txtExposure", value);
            ed.textFieldInSettingViewUpdated("txtExposure");
            QVERIFY(waitIdle(ed));
        }
        QCOMPARE(ed.history().arrayMonitoredActions().size(), size_t(4));
        for (float expected : {20.0f, 10.0f, 0.0f}) {
            ed.btnPrevStepTapped();
            QVERIFY(waitIdle(ed));
            QCOMPARE(ed.sliderValue("sliderExposure"), expected);
        }
        for (float expected : {10.0f, 20.0f, 30.0f}) {
            ed.btnNextStepTapped();
            QVERIFY(waitIdle(ed));
            QCOMPARE(ed.sliderValue("sliderExposure"), expected);
        }
        ed.selectPresetRow(0);  // "Bright Day"
        QVERIFY(waitIdle(ed));
        ed.btnFavouriteOnPresetCellTapped(6, true);  // "Smooth" to the top, "Bright Day" to row 1
        ed.selectPresetRow(-1);
        QVERIFY(waitIdle(ed));
        ed.btnPrevStepTapped();
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.presetLibrary().selectedPresetIndex(), 1);
        QCOMPARE(ed.presetLibrary().arrayCurrentModePresets()[1]->strPresetTitle(), QStringLiteral("Bright Day"));
        ed.btnResetStepsTapped();
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.history().arrayMonitoredActions().size(), size_t(1));
        QCOMPARE(ed.sliderValue("sliderExposure"), 0.0f);
    }

    // Undo pressed while a run lasts moves the history, and the controls with
    // it once the run ends: the current step and the sliders agree.
    // Keys and track clicks move a slider; each key or click let go is one
    // step, and the settings, the slider and its field agree.
    void slidersAnswerKeysAndTrackClicks() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        auto* slider = ed.findChild<GradientSlider*>("sliderExposure");  // -100 to 100
        QVERIFY(focusOn(ed, slider));
        const auto stepTo = [&](float value, const std::function<void()>& act) {
            const size_t steps = ed.history().arrayMonitoredActions().size();
            act();
            QVERIFY(waitIdle(ed));
            QCOMPARE(ed.session().settings().exposureAmmount.floatValue(), value);
            QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
            QVERIFY(ed.controlsShowSettings());
            QCOMPARE(QApplication::focusWidget(), slider);
        };
        const struct { Qt::Key key; float value; } keys[] = {{Qt::Key_Right, 2},     {Qt::Key_PageUp, 22}, {Qt::Key_Left, 20},
                                                             {Qt::Key_PageDown, 0}, {Qt::Key_End, 100},   {Qt::Key_Home, -100}};
        for (const auto& k : keys) stepTo(k.value, [&] { QTest::keyClick(slider, k.key); });
        stepTo(-80, [&] { QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 3, slider->height() / 2)); });
    }

    // Dragging a slider shows the picture for the knob's value as it moves,
    // from the HDR cache: no run starts and no step is recorded until the
    // release, which records one step and renders the last value.
    void thePreviewFollowsADraggedSlider() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        auto* slider = ed.findChild<GradientSlider*>("sliderExposure");  // -100 to 100
        const size_t steps = ed.history().arrayMonitoredActions().size();
        const int runs = ed.runsStarted();
        const cv::Mat before = ed.imgFilteredOriginal().pixels().clone();
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
        for (int i = 1; i <= 50; ++i) {
            QTest::mouseMove(slider, QPoint(slider->width() / 2 + i * (slider->width() / 2 - 2) / 50, y));
            if (i % 10 == 0) QTRY_VERIFY(ed.liveRendersShown() > 0);
        }
        QTRY_VERIFY(ed.liveRendersShown() > 0);
        QCOMPARE(ed.runsStarted(), runs);
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps);
        QVERIFY(ed.canvas()->picture().enhanced.size() == QSize(before.cols, before.rows));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, y));
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
        QCOMPARE(ed.runsStarted(), runs + 1);
        QCOMPARE(ed.session().settings().exposureAmmount.floatValue(), 100.0f);
        QVERIFY(cv::norm(ed.imgFilteredOriginal().pixels(), before, cv::NORM_INF) > 0);
    }

    // Tab walks the presets, every slider shown and its value field.
    void tabReachesPresetsSlidersAndFields() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QVERIFY(focusOn(ed));
        std::set<QWidget*> reached;
        for (int i = 0; i < 600 && QApplication::focusWidget(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(reached.count(ed.findChild<QListWidget*>(QStringLiteral("tablePresets"))));
        int sliders = 0;
        for (GradientSlider* slider : ed.findChildren<GradientSlider*>()) {
            if (!slider->isVisibleTo(&ed) || slider->objectName().isEmpty()) continue;
            ++sliders;
            QVERIFY2(reached.count(slider), qPrintable(slider->objectName()));
        }
        QVERIFY(sliders > 10);
        for (QLineEdit* field : ed.findChildren<QLineEdit*>())
            if (field->isVisibleTo(&ed) && field->objectName().startsWith("txt")) QVERIFY2(reached.count(field), qPrintable(field->objectName()));
    }

    // Assistive technologies find a name for every control and read a
    // slider's real value, not its knob's position.
    void everyControlIsNamedAndSlidersTellTheirValue() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QList<QWidget*> controls;
        for (QWidget* w : ed.findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) || qobject_cast<QLineEdit*>(w) ||
                w == ed.canvas())
                controls << w;
        QVERIFY(controls.size() > 80);
        for (QWidget* w : controls) {
            QAccessibleInterface* described = QAccessible::queryAccessibleInterface(w);
            QVERIFY(described);
            QVERIFY2(!described->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(ed.canvas())->text(QAccessible::Name), QStringLiteral("Preview"));
        ed.setFieldText("txtExposure", "12.5");
        ed.textFieldInSettingViewUpdated("txtExposure");
        QVERIFY(waitIdle(ed));
        QAccessibleInterface* exposure = QAccessible::queryAccessibleInterface(ed.findChild<GradientSlider*>("sliderExposure"));
        QCOMPARE(exposure->role(), QAccessible::Slider);
        QCOMPARE(exposure->text(QAccessible::Name), QStringLiteral("Exposure"));
        QCOMPARE(exposure->text(QAccessible::Value), QStringLiteral("12.5"));
        QCOMPARE(exposure->valueInterface()->currentValue().toDouble(), 12.5);
        // A value set by an assistive technology is the user's: one step.
        const size_t steps = ed.history().arrayMonitoredActions().size();
        exposure->valueInterface()->setCurrentValue(-20.0);
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.session().settings().exposureAmmount.floatValue(), -20.0f);
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
        QVERIFY(ed.controlsShowSettings());
    }

    // Opening, export and sharing hold the editor, the title bar's window buttons,
    // "Submit Feedback" and "Rate Us" included; a preview run holds nothing.
    void onlyOpeningExportAndSharingHoldTheControls() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QMainWindow window;
        ed.setupTitleBarViewForWindow(&window);
        const QList<QToolButton*> buttons = window.menuWidget()->findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 5);
        auto* exposure = ed.findChild<GradientSlider*>("sliderExposure");
        const size_t steps = ed.history().arrayMonitoredActions().size();
        // A preview run holds nothing: a change made while it lasts is taken, and rendered after it.
        ed.setFieldText("txtExposure", "10");
        ed.textFieldInSettingViewUpdated("txtExposure");
        QVERIFY(ed.isRunningAlgorithm() && !ed.inputBlocked());
        QVERIFY(exposure->isEnabledTo(&ed));
        for (QToolButton* b : buttons) QVERIFY2(b->isEnabled(), qPrintable(b->toolTip() + b->text()));
        ed.setFieldText("txtExposure", "20");
        ed.textFieldInSettingViewUpdated("txtExposure");
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.session().settings().exposureAmmount.floatValue(), 20.0f);
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 2);
        EnhanceSettings settings = ed.session().settings();
        const Result<Image> fresh = renderChain(ed.session().hdrCache(), settings);
        QVERIFY(fresh);
        QCOMPARE(cv::norm(ed.imgFilteredOriginal().pixels(), fresh->pixels(), cv::NORM_INF), 0.0);
        // An export holds the whole editor, title bar included.
        const QString out = e->dir.filePath("held.jpg");
        ed.exportToPath(out, 0.9);
        QVERIFY(ed.inputBlocked());
        for (QToolButton* b : buttons) QVERIFY2(!b->isEnabled(), qPrintable(b->toolTip() + b->text()));
        QVERIFY(!exposure->isEnabledTo(&ed));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && ed.isIdleWithPreview(), 30000);
        for (QToolButton* b : buttons) QVERIFY2(b->isEnabled(), qPrintable(b->toolTip() + b->text()));
    }

    // A run that takes the focus from a field being typed in records nothing
    // of the half-typed value (it used to record "4" as the minimum, 10).
    void aHalfTypedValueIsNotTakenWhenARunTakesTheFocus() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        auto* amount = ed.findChild<QLineEdit*>("txtHdrAmount");
        QVERIFY(focusOn(ed, amount));
        const size_t steps = ed.history().arrayMonitoredActions().size();
        amount->selectAll();
        QTest::keyClicks(amount, "4");
        ed.btnZoomInTapped();
        e->clock.fire();  // the zoom settles: its run disables the panel
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps);
        QCOMPARE(ed.currentSigmaValue(), 15.0f);
        QVERIFY(ed.controlsShowSettings());
        QCOMPARE(QApplication::focusWidget(), amount);
    }

    void undoDuringARunIsAppliedWhenItEnds() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        ed.setFieldText("txtExposure", "10");
        ed.textFieldInSettingViewUpdated("txtExposure");
        QVERIFY(waitIdle(ed));
        ed.setFieldText("txtExposure", "20");
        ed.textFieldInSettingViewUpdated("txtExposure");
        QVERIFY(ed.isRunningAlgorithm());
        const qint64 cursor = ed.history().indexMonitoredActionShow();
        ed.btnPrevStepTapped();
        ed.btnPrevStepTapped();
        ed.btnNextStepTapped();
        // The history, the settings and the controls move together, when the run ends.
        QCOMPARE(ed.history().indexMonitoredActionShow(), cursor);
        QCOMPARE(ed.currentSigmaValue(), 15.0f);
        QCOMPARE(ed.session().settings().exposureAmmount.floatValue(), 20.0f);
        QVERIFY(waitIdle(ed));
        const auto& steps = ed.history().arrayMonitoredActions();
        QCOMPARE(steps.size(), size_t(3));
        const float current = steps[size_t(ed.history().indexMonitoredActionShow())].presetSettingObj->exposureAmmount().floatValue();
        QCOMPARE(current, 10.0f);
        QCOMPARE(ed.sliderValue("sliderExposure"), 10.0f);
        QCOMPARE(ed.fieldText("txtExposure"), QStringLiteral("10.00"));
        QVERIFY(ed.controlsShowSettings());
    }

    // A preset added from the controls is selected and is one step of the history.
    void anAddedPresetIsSelectedAndRecordedOnce() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        const size_t steps = ed.history().arrayMonitoredActions().size();
        QCOMPARE(ed.btnAddPresetOnPresetWinTapped("Evening"), PresetLibrary::kAdded);
        QVERIFY(waitIdle(ed));
        const PresetLibrary& library = ed.presetLibrary();
        QCOMPARE(library.flag_current_Preset_Mode(), 1);
        QCOMPARE(library.flag_Preset_Mode_With_Selected_Index(), 1);
        QCOMPARE(library.arrayCurrentModePresets()[size_t(library.selectedPresetIndex())]->strPresetTitle(), QStringLiteral("Evening"));
        QCOMPARE(ed.history().arrayMonitoredActions().size(), steps + 1);
        QCOMPARE(ed.history().arrayMonitoredActions().back().presetSettingObj->strPresetTitle(), QStringLiteral("Evening"));
        QVERIFY(ed.controlsShowSettings());
    }

    // Random bursts of zooms, amounts, typed values, presets, undo and redo,
    // with quiet moments ending at random, on real threads: once settled, the
    // preview is exactly the export with the settings shown, cut to the part
    // shown, and the controls agree with the history.
    void randomBurstsEndOnAFreshRenderOfWhatIsShown() {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            auto e = openEditorOn("small.png", fixtures::encoded(fixtures::gradientWithShadow(64, 96), ".png"));
            MainScreenViewController& ed = *e->editor;
            QVERIFY(waitIdle(ed));
            std::mt19937 random(seed);
            const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
            for (int i = 0; i < 25; ++i) {
                switch (pick(6)) {
                case 0: pick(2) ? ed.btnZoomInTapped() : ed.btnZoomOutTapped(); break;
                case 1: {
                    const float amount = float(10 + pick(91));
                    ed.settingsPanel()->slider(*sliderSpecNamed(QStringLiteral("sliderHDRAmount")))->setValue(amount);
                    ed.sliderHDRAmountValueChanged(amount);
                    break;
                }
                case 2:
                    ed.setFieldText("txtExposure", QString::number(pick(201) - 100));
                    ed.textFieldInSettingViewUpdated("txtExposure");
                    break;
                case 3: ed.selectPresetRow(pick(10)); break;
                case 4: pick(2) ? ed.btnPrevStepTapped() : ed.btnNextStepTapped(); break;
                case 5:
                    if (e->clock.isArmed()) e->clock.fire();
                    break;
                }
                // Between events: nothing, what is queued so far, or everything until the editor is idle.
                if (const int gap = pick(3); gap == 1) QCoreApplication::processEvents();
                else if (gap == 2) QVERIFY(waitIdle(ed));
            }
            QVERIFY(waitIdle(ed));
            // The controls and the history's current step agree.
            const auto& steps = ed.history().arrayMonitoredActions();
            const EnhanceSettings current = steps[size_t(ed.history().indexMonitoredActionShow())].presetSettingObj->enhanceSettings();
            EnhanceSettings settings = ed.createPresetObjectFromSettingWithTitle(QString())->enhanceSettings();
            for (const AdjustmentParameter& p : adjustmentParameters())
                QVERIFY2((current.*p.setting).floatValue() == (settings.*p.setting).floatValue(),
                         qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(QLatin1String(p.key))));
            QVERIFY2(ed.controlsShowSettings(), qPrintable(QStringLiteral("seed %1").arg(seed)));
            settings.HdrAmount = ed.currentSigmaValue();
            const Result<Image> exported =
                renderEnhanced(ed.inputOriginalImage(), settings, QStringLiteral("fresh.png"));
            QVERIFY(exported);
            const cv::Mat shown = ed.shownPicture().pixels();
            const cv::Mat expected = fixtures::exportSeenAs(exported->pixels(), ed.previewRegion(), shown.size());
            QVERIFY2(!expected.empty(), qPrintable(QStringLiteral("seed %1").arg(seed)));
            QCOMPARE(cv::norm(shown, expected, cv::NORM_INF), 0.0);
        }
    }

    // Export pressed in the moment a preview crops its part (its button is
    // enabled then) follows that preview run: both complete, neither is lost.
    void anExportPressedWhileAPreviewCropsFollowsIt() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        ed.btnZoomInTapped();
        e->clock.fire();  // the quiet moment ends: the crop starts
        const QString path = e->dir.filePath("harbour-out.jpg");
        ed.exportToPath(path, 0.9);
        QVERIFY(!ed.isExportingPhoto());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path) && ed.isIdleWithPreview(), 60000);
        QCOMPARE(ed.lastExportedImage().pixelSize(), ed.inputOriginalImage().pixelSize());
        QCOMPARE(ed.imgFilteredOriginal().pixelSize(), ed.imgToBeFilter().pixelSize());
        QVERIFY(ed.imgToBeFilter().pixelSize() != ed.inputOriginalImage().pixelSize());
    }

    void histogramHoldsOnePictureAndToggles() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        for (int i = 0; i < 3; ++i) {
            ed.applyCustomEnhanceFilter();
            QVERIFY(waitIdle(ed));
        }
        QCOMPARE(ed.histogramPictureCount(), 1);
        QVERIFY(ed.isHistogramShown());
        auto* toggle = ed.findChildren<QToolButton*>().front();
        for (QToolButton* b : ed.findChildren<QToolButton*>())
            if (b->toolTip() == "Histogram") toggle = b;
        QVERIFY2(toggle->isEnabled() && toggle->isCheckable(), qPrintable(toggle->toolTip()));
        toggle->click();
        QVERIFY2(!ed.isHistogramShown(), qPrintable(QString::number(toggle->isChecked())));
        QCOMPARE(ed.histogramPictureCount(), 1);
        toggle->click();
        QVERIFY(ed.isHistogramShown());
    }


    // The export writes the whole photo, turned back to its stored orientation, with its metadata.
    void exportKeepsOrientationAndMetadataAndReusesTheResult() {
        auto e = openEditorOn("Harbour.JPG", fixtures::jpegWithMetadata(fixtures::gradientWithShadow(300, 400), 6));
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        const QString out = e->dir.filePath("out.jpg");
        ed.exportToPath(out, 0.9);
        QTRY_VERIFY_WITH_TIMEOUT(!ed.lastExportedImage().isNull() && ed.isIdleWithPreview(), 30000);
        QVERIFY(QFileInfo::exists(out));
        const ImageProperties written = ImageFileService::properties(out);
        QCOMPARE(written.value("Orientation").toInt(), 6);
        QCOMPARE(written.value("PixelWidth").toInt(), 400);  // stored as the source stores it
        QCOMPARE(written.value("{Exif}").toMap().value("DateTimeOriginal").toString(), QStringLiteral("2021:06:05 14:03:59"));
        QCOMPARE(written.value("{TIFF}").toMap().value("Model").toString(), QStringLiteral("Fixture Camera 9"));
        QCOMPARE(ImageFileService::load(out).pixelSize(), QSize(300, 400));  // upright like the source
        const int runs = ed.runsStarted();
        ed.exportToPath(e->dir.filePath("again.png"), 0.9);
        QCOMPARE(ed.runsStarted(), runs);
        QVERIFY(QFileInfo::exists(e->dir.filePath("again.png")));
        ed.exportToPath(e->dir.filePath("no/such/folder/x.png"), 0.9);
        auto* box = ed.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->informativeText(), QStringLiteral("\n x.png could not be written: its folder does not exist."));
        QVERIFY(!ed.lastExportedImage().isNull());
        QFile::remove(e->photo);
        box->close();
        ed.exportToPath(e->dir.filePath("gone.png"), 0.9);
        box = ed.findChildren<QMessageBox*>().last();
        QCOMPARE(box->informativeText(), QStringLiteral("\n This photo is not available at source location"));
        box->close();
        QVERIFY(QDir().mkdir(e->photo));  // a folder where the photo was
        ed.exportToPath(e->dir.filePath("folder.png"), 0.9);
        box = ed.findChildren<QMessageBox*>().last();
        QCOMPARE(box->informativeText(), QStringLiteral("\n This photo is not available at source location"));
        QVERIFY(!QFileInfo::exists(e->dir.filePath("folder.png")));
    }


    // A photo whose name takes all 255 bytes opens and previews (the step's
    // files have names that fit); each export is written in the type its
    // name says, and a name no format has is refused with nothing written.
    void exportsAreOfTheTypeTheirNameSaysAndFullLengthNamesOpen() {
        QString stem = QStringLiteral("ab");
        while (stem.toUtf8().size() + 3 + 4 <= 255) stem += QChar(0x5199);
        auto e = openEditorOn(stem + ".jpg", fixtures::encoded(fixtures::gradientWithShadow(120, 160), ".jpg"));
        QCOMPARE(QFileInfo(e->photo).fileName().toUtf8().size(), 255);
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        const struct { const char* name; QByteArray magic; int at; } cases[] = {
            {"x.tif", "II*", 0}, {"x.TIFF", "II*", 0}, {"x.jpe", "\xFF\xD8\xFF", 0}, {"x.png", "\x89PNG", 0},
            {"x.bmp", "BM", 0},  {"x.gif", "GIF8", 0},   {"x.jp2", "jP  ", 4},           {"x.webp", "WEBP", 8},
            {"x.ppm", {}, 0},    {"x.heic", {}, 0},      {"x", {}, 0},
        };
        for (const auto& c : cases) {
            const QString out = e->dir.filePath(c.name);
            ed.exportToPath(out, 0.9);
            QTRY_VERIFY_WITH_TIMEOUT(!ed.isRunningAlgorithm() && !ed.lastExportedImage().isNull(), 30000);
            if (c.magic.isEmpty()) {
                auto* box = shown<QMessageBox>(ed);
                QVERIFY2(box, c.name);
                QVERIFY2(box->informativeText().contains("formats that can be written"), qPrintable(box->informativeText()));
                box->close();
                QVERIFY2(!QFileInfo::exists(out), c.name);
                continue;
            }
            QFile written(out);
            QVERIFY2(written.open(QIODevice::ReadOnly), c.name);
            QCOMPARE(written.readAll().mid(c.at, c.magic.size()), c.magic);
        }
    }

    // Dropping another photo asks to save the edits first. The waiting photo
    // opens only once they were written: a save that is cancelled or cannot
    // be written keeps the opened photo with its edits, and asks again.
    void aWaitingPhotoOpensOnlyAfterTheSaveWasWritten() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        auto* amount = ed.findChild<QLineEdit*>(QStringLiteral("txtHdrAmount"));
        amount->setText(QStringLiteral("40"));
        emit amount->editingFinished();
        QVERIFY(waitIdle(ed));
        const size_t steps = ed.history().arrayMonitoredActions().size();
        const QString waiting = e->dir.filePath("next.jpg");
        fixtures::writeFile(waiting.toStdString(), fixtures::jpegWithMetadata(fixtures::gradientWithShadow(200, 300), 1));
        struct Case {
            const char* name;
            QString destination;  // empty: the save panel is cancelled
            bool written;
        };
        const Case cases[] = {
            {"cancelled", {}, false},
            {"unwritable", e->dir.filePath("no/such/folder/saved.jpg"), false},
            {"written", e->dir.filePath("saved.jpg"), true},
        };
        for (const Case& c : cases) {
            ed.photoDraggedWithPath(waiting);
            QMessageBox* question = shown<QMessageBox>(ed, QStringLiteral("windowSaveChanges"));
            QVERIFY2(question, c.name);
            question->button(QMessageBox::Save)->click();
            QFileDialog* panel = nullptr;
            QTRY_VERIFY2((panel = shown<QFileDialog>(ed)), c.name);
            if (c.destination.isEmpty()) {
                panel->reject();
            } else {
                emit panel->fileSelected(c.destination);  // as the panel's own accept() does
                static_cast<QDialog*>(panel)->done(QDialog::Accepted);
            }
            if (c.written) {
                QTRY_COMPARE_WITH_TIMEOUT(e->state.selectedImageFile->filePath, waiting, 30000);
                QVERIFY(QFileInfo::exists(c.destination));
                continue;
            }
            if (!c.destination.isEmpty()) {
                QMessageBox* alert = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((alert = shown<QMessageBox>(ed)) && alert->text() == "Can't save image file", 30000);
                alert->close();
            }
            QVERIFY(waitIdle(ed));
            QVERIFY(afterThePendingOpening());
            QCOMPARE(e->state.selectedImageFile->filePath, e->photo);
            QCOMPARE(ed.history().arrayMonitoredActions().size(), steps);
            QCOMPARE(amount->text().toDouble(), 40.0);
        }
    }

    // The save panel offers 16 bits for PNG and TIFF only; chosen, the export
    // runs again (the kept render has 8) and writes them with the metadata,
    // stored as the source stores it; a JPEG name keeps 8 bits. The photo's
    // Display P3 profile is offered wherever a format holds a profile: left
    // unchecked the result is sRGB, checked it keeps the photo's.
    void sixteenBitsAndTheProfileAreOfferedWhereTheFormatHoldsThem() {
        auto e = openEditorOn("Harbour.JPG", fixtures::jpegWithMetadata(fixtures::gradientWithShadow(300, 400), 6));
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        ed.btnExportImageTapped();
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = shown<QFileDialog>(ed)));
        auto* formats = panel->findChild<QComboBox*>(QStringLiteral("btnPopupFileFormat"));
        auto* sixteen = panel->findChild<QCheckBox*>(QStringLiteral("checkSixteenBits"));
        auto* keepProfile = panel->findChild<QCheckBox*>(QStringLiteral("checkKeepProfile"));
        QVERIFY(formats && sixteen && keepProfile);
        for (int i = 0; i < formats->count(); ++i) {
            formats->setCurrentIndex(i);
            const QString title = formats->currentText();
            QCOMPARE(sixteen->isVisibleTo(panel), title.startsWith("PNG") || title.startsWith("Tiff"));
            QCOMPARE(keepProfile->isVisibleTo(panel), !title.startsWith("BMP") && !title.startsWith("GIF"));
        }
        sixteen->setChecked(true);
        const QString deep = e->dir.filePath("deep.tif");
        emit panel->fileSelected(deep);
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(deep) && ed.isIdleWithPreview(), 30000);
        QCOMPARE(cv::imread(deep.toStdString(), cv::IMREAD_UNCHANGED).depth(), CV_16U);
        const ImageProperties written = ImageFileService::properties(deep);
        QCOMPARE(written.value("PixelWidth").toInt(), 400);  // turned back as the source stores it
        QCOMPARE(written.value("Orientation").toInt(), 6);
        QCOMPARE(written.value("{Exif}").toMap().value("DateTimeOriginal").toString(), QStringLiteral("2021:06:05 14:03:59"));
        const int runs = ed.runsStarted();
        ed.exportToPath(e->dir.filePath("shallow.jpg"), 0.9, 16);
        QCOMPARE(ed.runsStarted(), runs);  // 8 bits: the kept render
        QCOMPARE(cv::imread(e->dir.filePath("shallow.jpg").toStdString()).depth(), CV_8U);
        const QByteArray own = ImageFileService::properties(e->photo).value("ICCProfile").toByteArray();
        QVERIFY(!own.isEmpty());
        QVERIFY(written.value("ICCProfile").toByteArray() != own);
        ed.exportToPath(e->dir.filePath("kept.jpg"), 0.9, 8, ExportProfile::Source);
        QCOMPARE(ImageFileService::properties(e->dir.filePath("kept.jpg")).value("ICCProfile").toByteArray(), own);
    }

    // A camera raw and a phone's HEIC open upright; the raw's export is offered
    // as JPEG first, keeps its date and, asked for 16 bits, the levels between bytes.
    void aRawAndAHeicOpenUprightAndTheRawExportsWithItsDate() {
        fixtures::HeifOptions phone;
        phone.orientation = 6;
        auto heic = openEditorOn("phone.heic", fixtures::heifOf(fixtures::noise(48, 64, CV_8UC3), phone));
        QVERIFY(waitIdle(*heic->editor));
        QCOMPARE(heic->editor->inputOriginalImage().pixelSize(), QSize(64, 48));  // the upright picture the file was made from
        heic.reset();

        std::vector<cv::Vec3f> ramp;
        for (int i = 0; i < 12; ++i) ramp.emplace_back(0.05f + 0.05f * i, 0.3f, 0.6f - 0.04f * i);
        fixtures::DngOptions options;
        options.orientation = 6;
        auto e = openEditorOn("shot.dng", fixtures::dngOf(fixtures::patchScene(ramp, 24), options));
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        QCOMPARE(ed.inputOriginalImage().pixelSize(), QSize(72, 96));
        QCOMPARE(exportFormatsFor(e->state.selectedImageFile->fileExtension).keys.front(), QStringLiteral("jpeg"));
        const QString out = e->dir.filePath("shot.jpg");
        ed.exportToPath(out, 0.9);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && ed.isIdleWithPreview(), 30000);
        const ImageProperties written = ImageFileService::properties(out);
        QCOMPARE(written.value("{Exif}").toMap().value("DateTimeOriginal").toString(), QStringLiteral("2021:06:05 14:03:59"));
        QCOMPARE(written.value("Orientation", 1).toInt(), 1);
        QCOMPARE(ImageFileService::load(out).pixelSize(), QSize(72, 96));
        const QString deep = e->dir.filePath("shot.png");
        ed.exportToPath(deep, 0.9, 16);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(deep) && ed.isIdleWithPreview(), 30000);
        QCOMPARE(cv::imread(deep.toStdString(), cv::IMREAD_UNCHANGED).depth(), CV_16U);
    }

    void sharingUsesOneRunAndOffersTheDesktopsServices() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        const int runs = ed.runsStarted();
        ed.btnSocialShareImageTapped();
        QTRY_VERIFY_WITH_TIMEOUT(ed.findChild<QMenu*>("sharingServicePicker"), 30000);
        QCOMPARE(ed.runsStarted(), runs + 1);
        QMenu* picker = ed.findChild<QMenu*>("sharingServicePicker");
        QStringList services;
        for (QAction* action : picker->actions()) services.append(action->text());
        QVERIFY2(services.contains("Copy to Clipboard") && services.contains("Open in Image Viewer"), qPrintable(services.join(",")));
        QVERIFY(picker->findChild<QCheckBox*>("checkShareWithoutLocation"));
        for (QAction* action : picker->actions())
            if (action->text() == "Copy to Clipboard") action->trigger();
        picker->close();
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(600, 400));  // the whole photo
        QTRY_VERIFY_WITH_TIMEOUT(ed.isIdleWithPreview(), 10000);
        ed.btnSocialShareImageTapped();
        QCOMPARE(ed.runsStarted(), runs + 1);  // the last result is shared again without a run
        QVERIFY(ed.findChildren<QMenu*>("sharingServicePicker").size() >= 1);
    }

    // A viewer that does not take the copy is named in an alert; the choice is logged once.
    void aViewerThatDoesNotOpenTheCopyGivesAnAlert() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", e->dir.filePath("cache").toUtf8());
        const auto restore = qScopeGuard([&] { cache.isEmpty() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", cache); });
        // A desktop whose default viewer is gone: xdg-open says so only by its exit status.
        QVERIFY(QDir(e->dir.path()).mkpath("bin"));
        fixtures::writeFile(e->dir.filePath("bin/xdg-open").toStdString(), "#!/bin/sh\nexit 3\n");
        QFile(e->dir.filePath("bin/xdg-open")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", e->dir.filePath("bin").toUtf8() + ":" + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        ed.btnSocialShareImageTapped();
        QMenu* picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = ed.findChild<QMenu*>("sharingServicePicker")), 30000);
        static QStringList picked;
        picked.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            if (line.startsWith("Picked this service:")) picked.append(line);
        });
        const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Clicked as a user does: a menu hides before it reports the action.
        for (QAction* action : picker->actions())
            if (action->text() == "Open in Image Viewer")
                QTest::mouseClick(picker, Qt::LeftButton, {}, picker->actionGeometry(action).center());
        QMessageBox* alert = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((alert = shown<QMessageBox>(ed)) && alert->text() == "Can't share image file", 30000);
        QVERIFY2(alert->informativeText().contains("No program of this desktop took the copy (Open in Image Viewer)"),
                 qPrintable(alert->informativeText()));
        QVERIFY(QFileInfo::exists(e->dir.filePath("cache/Tonavex/Shared/harbour-shared.jpg")));
        alert->close();
        QCoreApplication::sendPostedEvents();  // a dismissal report, if one was queued, is delivered
        QCOMPARE(picked, QStringList{"Picked this service: Open in Image Viewer"});
    }


    // Every format the export offers opens in another program's reader.
    void exportedFilesOpenElsewhere() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        MainScreenViewController& ed = *e->editor;
        for (const char* name : {"out.gif", "out.bmp", "out.tiff", "out.png", "out.jpeg"}) {
            const QString path = e->dir.filePath(name);
            ed.exportToPath(path, 0.9);
            QTRY_VERIFY_WITH_TIMEOUT(!ed.lastExportedImage().isNull() && ed.isIdleWithPreview(), 30000);
            QProcess identify;
            identify.start("identify", {"-format", "%w %h", path});
            QVERIFY(identify.waitForFinished(30000));
            QCOMPARE(identify.exitCode(), 0);
            QCOMPARE(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QStringLiteral("600 400"));
        }
    }

    void aFileThatIsNoPictureIsRefusedWithAMessage() {
        QTemporaryDir dir;
        EditingState state;
        UserDefaults defaults(dir.filePath("Tonavex.cbor"));
        MainScreenViewController editor(state, defaults);
        const QString notes = dir.filePath("notes.jpg");
        fixtures::writeFile(notes.toStdString(), "not a photo");
        editor.updateSelectedImageToBeFilteredWithPath(notes);
        auto* box = editor.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Can't open image file"));
        QCOMPARE(box->informativeText(), QStringLiteral(" Selected file is either damaged or not supported by application. "
                                                         "(\"notes.jpg\" is not a picture in a format that can be read)"));
        QVERIFY(!state.selectedImageFile);
    }

    // A photo opened while a run of the one before lasts (a handed-over
    // photo does not wait for it): every preview shown from then on, and the
    // HDR cache the next adjustment starts from, are of the new photo.
    void aPhotoOpenedDuringARunNeverShowsThatRunsResult() {
        auto e = openEditor();
        MainScreenViewController& ed = *e->editor;
        QVERIFY(waitIdle(ed));
        const QString next = e->dir.filePath("tower.jpg");
        fixtures::writeFile(next.toStdString(), fixtures::jpegWithMetadata(fixtures::gradientWithShadow(450, 300), 1));
        QList<std::pair<QSize, QSize>> shown;  // enhanced and unprocessed, at each preview
        connect(&ed, &MainScreenViewController::previewReady, &ed, [&] {
            if (!ed.imgFilteredOriginal().isNull()) shown.append({ed.imgFilteredOriginal().pixelSize(), ed.imgToBeFilter().pixelSize()});
        });
        ed.enhanceImageWithSliderValue(40, true);
        QVERIFY(ed.isRunningAlgorithm());
        ed.processNewAddedImageFromPath(next);  // before the run's result can arrive: it needs this thread
        QVERIFY(waitIdle(ed));
        QCOMPARE(e->state.selectedImageFile->filePath, next);
        QCOMPARE(ed.inputOriginalImage().pixelSize(), QSize(300, 450));
        QVERIFY(!shown.isEmpty());
        for (const auto& [enhanced, unprocessed] : shown) QCOMPARE(enhanced, unprocessed);
        // An adjustment starts from the HDR cache: it must be the new photo's too.
        shown.clear();
        ed.applyCustomEnhanceFilter();
        QVERIFY(waitIdle(ed));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().first, shown.front().second);
    }

    // Closing the editor while its workers run waits for them without an event
    // loop: none of their finishing steps reaches the editor once it is gone.
    void anEditorClosedDuringARunWaitsForItsWorkers() {
        for (const bool hdr : {true, false}) {
            auto e = openEditor();
            QVERIFY(waitIdle(*e->editor));
            int ready = 0;
            connect(e->editor.get(), &MainScreenViewController::previewReady, [&ready] { ++ready; });
            e->editor->enhanceImageWithSliderValue(40, hdr);
            QVERIFY(e->editor->isRunningAlgorithm());
            e->editor.reset();
            QCoreApplication::processEvents();  // anything the workers left queued is delivered now
            QCOMPARE(ready, 0);
        }
    }
};

QTEST_MAIN(MainScreenTest)
#include "main_screen_test.moc"
