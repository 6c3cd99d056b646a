#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "editor/exact_preview.h"
#include "editor/main_screen_view_controller.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "model/built_in_presets.h"
#include "support/export_view.h"
#include "support/fake_clock.h"
#include "support/synthetic.h"
#include "widgets/preview_canvas.h"

// What the preview finally shows is the export there: the export of the
// whole photo, cut to the part on screen and averaged down to the screen's
// pixels, at every zoom and pan, and byte for byte at 1:1.
class ExactPreviewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    static Image rgbaOf(const cv::Mat& bgr) {
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        return Image(rgba);
    }

    struct Look {
        QString name;
        std::shared_ptr<HdrSettingObject> preset;
    };
    static std::vector<Look> looks() {
        std::vector<Look> all{{QStringLiteral("default"), defaultHdrSetting()}};
        for (const auto& preset : builtInPresets()) all.push_back({preset->strPresetTitle(), preset});
        return all;
    }

    // Until nothing is left to render, every quiet moment ended at once by the
    // fake clock (the bound only guards against a hang). What the last action
    // posted (a mode change posts its crop) is taken first.
    static bool waitIdle(MainScreenViewController& editor, FakeClock& clock) {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] {
            if (clock.isArmed()) clock.fire();
            return editor.isIdleWithPreview();
        }, 600000);
    }

    // An editor on screen at `window` that opens `photo`, its settings in a file named `settings`.
    struct Opened {
        Opened(const QString& settings, QSize window, const QString& photo)
            : defaults(settings), editor(state, defaults, nullptr, MainScreenViewController::Variant::Application, &clock) {
            editor.resize(window);
            editor.show();
            editor.updateSelectedImageToBeFilteredWithPath(photo);
        }
        FakeClock clock;
        EditingState state;
        UserDefaults defaults;
        MainScreenViewController editor;
    };

    // Drags the picture a point at a time (a move past the photo's edge is
    // refused whole) until the part shown reaches the photo's corner in the
    // direction of `step`: the crop's borders then lie on the photo's edges there.
    static bool panToTheCorner(MainScreenViewController& editor, FakeClock& clock, QPointF step) {
        const auto reached = [&] {
            const QRect region = editor.previewRegion(), whole(QPoint(0, 0), editor.inputOriginalImage().pixelSize());
            return step.x() > 0 ? region.topLeft() == QPoint(0, 0) : region.bottomRight() == whole.bottomRight();
        };
        for (int drag = 0; drag < 10 && !reached(); ++drag) {
            QPointF at = step.x() > 0 ? QPointF(100, 100) : QPointF(300, 300);
            emit editor.canvas()->pressed(at);
            for (int i = 0; i < 200; ++i) emit editor.canvas()->dragged(at += step);
            emit editor.canvas()->released();
            if (!waitIdle(editor, clock)) return false;
        }
        return reached();
    }

    // How far the shown picture is from the export there: everywhere, and
    // within 8 pixels of the crop's borders.
    struct Distance {
        double everywhere = 1e9, nearBorders = 1e9;
    };
    static Distance distance(const Image& shown, const Image& exported, QRect region) {
        const cv::Size pixels = shown.pixels().size();
        const cv::Mat expected = fixtures::exportSeenAs(exported.pixels(), region, pixels);
        if (shown.isNull() || expected.empty()) return {};
        cv::Mat difference;
        cv::absdiff(shown.pixels(), expected, difference);
        cv::Mat inner = cv::Mat::zeros(pixels, CV_8U);
        if (pixels.width > 16 && pixels.height > 16) inner(cv::Rect(8, 8, pixels.width - 16, pixels.height - 16)) = 255;
        Distance d;
        cv::minMaxLoc(difference.reshape(1), nullptr, &d.everywhere);
        cv::Mat border;
        cv::bitwise_not(inner, border);
        cv::Mat planes[4];
        cv::split(difference, planes);
        d.nearBorders = 0;
        for (const cv::Mat& plane : planes) {
            double m = 0;
            cv::minMaxLoc(plane, nullptr, &m, nullptr, nullptr, border);
            d.nearBorders = std::max(d.nearBorders, m);
        }
        return d;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void thePreviewSettlesOnTheExport_data() {
        QTest::addColumn<int>("photo");
        QTest::newRow("fine texture") << 0;
        QTest::newRow("gradient with an edge") << 1;
        QTest::newRow("dark scene") << 2;
    }

    // Three photos larger than three times every filter's radius and the
    // CLAHE tile, every look, at fit, 150 % of fit and 1:1, centred (crop
    // borders on texture) and panned to a corner (borders on the photo's edges).
    void thePreviewSettlesOnTheExport() {
        QFETCH(int, photo);
        cv::Mat bgr = photo == 1 ? fixtures::gradientWithShadow(800, 1200) : fixtures::texturedScene(800, 1200);
        if (photo == 2) bgr.convertTo(bgr, -1, 0.18, 2);
        const QString path = dir_.filePath(QStringLiteral("photo%1.png").arg(photo));
        QVERIFY(cv::imwrite(QFile::encodeName(path).toStdString(), bgr));
        const Image source = ImageFileService::load(path);
        QVERIFY(!source.isNull());

        Opened opened(dir_.filePath(QStringLiteral("Tonavex%1.cbor").arg(photo)), QSize(1400, 900), path);
        MainScreenViewController& editor = opened.editor;
        FakeClock& clock = opened.clock;
        QVERIFY(waitIdle(editor, clock));
        const QRect whole(QPoint(0, 0), source.pixelSize());

        std::vector<Look> all = looks();
        std::vector<Image> exports;
        for (const Look& look : all) {
            const Result<Image> exported =
                renderEnhanced(source, look.preset->enhanceSettings(), QStringLiteral("photo.png"));
            QVERIFY(exported);
            exports.push_back(*exported);
        }
        // Each view is taken once and every look is rendered in it.
        const std::pair<const char*, std::function<bool()>> views[] = {
            {"fit", [] { return true; }},
            {"150 % centred", [&] { return editor.sliderZoomAction(150), true; }},
            {"150 % at the top left", [&] { return panToTheCorner(editor, clock, QPointF(1, 1)); }},
            {"1:1 centred",
             [&] { return editor.zoomToFit(), waitIdle(editor, clock) && (editor.zoomToRealPixels(), true); }},
            {"1:1 at the bottom right", [&] { return panToTheCorner(editor, clock, QPointF(-1, -1)); }},
        };
        for (const auto& [view, go] : views) {
            QVERIFY2(go(), view);
            for (size_t i = 0; i < all.size(); ++i) {
                const QByteArray where = (all[i].name + QStringLiteral(", ") + QLatin1String(view)).toUtf8();
                editor.changeSettingAccordingToPreset(*all[i].preset);
                QVERIFY2(waitIdle(editor, clock), where);
                QVERIFY2(editor.showsExportPixels(), where);
                const QRect region = editor.previewRegion();
                const Image& shown = editor.shownPicture();
                if (QByteArray(view) == "fit") QVERIFY2(region == whole, where);
                const bool realPixels = QByteArray(view).startsWith("1:1");
                if (realPixels) QVERIFY2(region.size() == shown.pixelSize() && region != whole, where);
                if (QByteArray(view).contains("top left"))
                    QVERIFY2(region.topLeft() == QPoint(0, 0) && region != whole, where);
                if (QByteArray(view).contains("bottom right"))
                    QVERIFY2(region.bottomRight() == whole.bottomRight(), where);
                const Distance d = distance(shown, exports[i], region);
                const double limit = realPixels ? 0 : 2;
                QVERIFY2(d.everywhere <= limit, where + " everywhere: " + QByteArray::number(d.everywhere));
                QVERIFY2(d.nearBorders <= limit, where + " near the borders: " + QByteArray::number(d.nearBorders));
            }
        }
    }

    // An export pressed while the exact picture renders waits for that render
    // to stop (two full-size renders never share the memory), is written, and
    // the exact picture follows it.
    void anExportDuringTheExactStageIsWrittenAndTheExactPictureFollows() {
        const QString path = dir_.filePath(QStringLiteral("export-source.png"));
        QVERIFY(cv::imwrite(QFile::encodeName(path).toStdString(), fixtures::texturedScene(800, 1200)));
        const Image source = ImageFileService::load(path);
        Opened opened(dir_.filePath(QStringLiteral("TonavexExport.cbor")), QSize(1400, 900), path);
        MainScreenViewController& editor = opened.editor;
        FakeClock& clock = opened.clock;
        QVERIFY(waitIdle(editor, clock));

        const QString out = dir_.filePath(QStringLiteral("exported.png"));
        // Pressed in the first moment the exact stage runs: after the run's
        // picture is shown and the exact render is asked for.
        connect(
            &editor, &MainScreenViewController::previewReady, this,
            [&] {
                QTimer::singleShot(0, &editor,
                                   [&] { QTimer::singleShot(0, &editor, [&] { editor.exportToPath(out, 0.9); }); });
            },
            Qt::SingleShotConnection);
        editor.sliderHDRAmountValueChanged(45.0f);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && waitIdle(editor, clock), 600000);

        const Result<Image> expected = renderEnhanced(source, editor.session().settings(), QStringLiteral("photo.png"));
        QVERIFY(expected);
        QCOMPARE(cv::norm(ImageFileService::load(out).pixels(), expected->pixels(), cv::NORM_INF), 0.0);
        QVERIFY(editor.showsExportPixels());
        const Distance d = distance(editor.shownPicture(), *expected, editor.previewRegion());
        QVERIFY2(d.everywhere <= 2, QByteArray::number(d.everywhere));

        // The next export takes the exact stage's full-resolution HDR step,
        // which must give the file the photo's own would: at 16 bits too.
        const QString deep = dir_.filePath(QStringLiteral("exported16.png"));
        editor.exportToPath(deep, 0.9, 16);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(deep) && waitIdle(editor, clock), 600000);
        const Result<Raster> expected16 =
            renderEnhancedRaster(source, editor.session().settings(), QStringLiteral("photo.png"), 16);
        QVERIFY(expected16);
        cv::Mat written = cv::imread(QFile::encodeName(deep).toStdString(), cv::IMREAD_UNCHANGED);
        QCOMPARE(written.depth(), CV_16U);
        cv::cvtColor(written, written, written.channels() == 4 ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA);
        QCOMPARE(cv::norm(written, *expected16, cv::NORM_INF), 0.0);
    }

    // What the screen shows in the single and dual modes is the shown
    // picture's pixels, not a copy resampled half a pixel off, and nothing
    // of the After pane reaches the Before pane.
    void theScreenShowsThePicturesPixels() {
        const QString path = dir_.filePath(QStringLiteral("screen.png"));
        QVERIFY(cv::imwrite(QFile::encodeName(path).toStdString(), fixtures::texturedScene(800, 1200)));
        // Odd sizes, so that centring would fall between pixels.
        Opened opened(dir_.filePath(QStringLiteral("TonavexScreen.cbor")), QSize(1401, 901), path);
        MainScreenViewController& editor = opened.editor;
        FakeClock& clock = opened.clock;
        QVERIFY(waitIdle(editor, clock));
        for (const int style : {0, 2}) {
            editor.btnSingleSplitDualModeTapped(style);
            QVERIFY(waitIdle(editor, clock));
            const cv::Mat shown = editor.shownPicture().pixels();
            const QImage grabbed = editor.canvas()->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
            const cv::Mat screen(grabbed.height(), grabbed.width(), CV_8UC4, const_cast<uchar*>(grabbed.constBits()),
                                 size_t(grabbed.bytesPerLine()));
            // Found by a patch from its middle (the match's sums leave a rounding error), then compared whole.
            const cv::Rect patch(shown.cols / 2 - 16, shown.rows / 2 - 16, 32, 32);
            cv::Mat match;
            cv::matchTemplate(screen, shown(patch), match, cv::TM_SQDIFF);
            cv::Point at;
            cv::minMaxLoc(match, nullptr, nullptr, &at);
            const cv::Rect placed(at.x - patch.x, at.y - patch.y, shown.cols, shown.rows);
            QVERIFY2((placed & cv::Rect(0, 0, screen.cols, screen.rows)) == placed, QByteArray::number(style));
            cv::Mat difference;
            cv::absdiff(screen(placed), shown, difference);
            QCOMPARE(cv::norm(difference.reshape(1, int(difference.total())).colRange(0, 3), cv::NORM_INF), 0.0);
        }
        // In dual mode, at fit and zoomed in, the Before pane shows the photo
        // alone: it is what it is with the After pane painted out of sight.
        for (const int zoom : {100, 150}) {
            editor.sliderZoomAction(zoom);
            QVERIFY(waitIdle(editor, clock));
            const PreviewPicture drawn = editor.canvas()->picture();
            const QImage both = editor.canvas()->grab().toImage();
            PreviewPicture alone = drawn;
            alone.dualContainer.moveLeft(100000);
            editor.canvas()->setPicture(alone);
            const QImage beforeAlone = editor.canvas()->grab().toImage();
            editor.canvas()->setPicture(drawn);
            const QRect before = drawn.container.translated(drawn.area.topLeft()).toAlignedRect();
            QVERIFY2(both.copy(before) == beforeAlone.copy(before), QByteArray::number(zoom));
        }
    }

    // A request stops the render under way, which is never shown; a cancel
    // shows nothing; the HDR step's full-resolution result serves the next
    // request while the HDR settings stay, and goes with the photo.
    void onlyTheLatestRequestIsShown() {
        const Image photo = rgbaOf(fixtures::texturedScene(300, 400));
        EnhanceSettings settings = defaultHdrSetting()->enhanceSettings();
        const QRect region(50, 40, 200, 120);
        ExactPreview exact;
        std::vector<Image> shown;
        connect(&exact, &ExactPreview::rendered, this, [&shown](const Image& picture) { shown.push_back(picture); });
        const auto request = [&](const EnhanceSettings& s) {
            exact.request({photo, 1, QStringLiteral("p.png"), s, region, QSize(100, 60)});
        };
        request(settings);
        EnhanceSettings later = settings;
        later.exposureAmmount = 40.0f;
        request(later);
        QTRY_VERIFY_WITH_TIMEOUT(exact.isIdle(), 120000);
        QCOMPARE(shown.size(), size_t(1));
        const Result<Image> hdr = runHdrStep(photo, QStringLiteral("p.png"), hdrStepOf(later));
        QVERIFY(hdr);
        const Result<Image> expected = renderChainView(*hdr, later, region, QSize(100, 60));
        QVERIFY(expected);
        QCOMPARE(cv::norm(shown[0].pixels(), expected->pixels(), cv::NORM_INF), 0.0);
        QVERIFY(exact.hdrOf(1, hdrStepOf(later)));
        QVERIFY(!exact.hdrOf(2, hdrStepOf(later)));

        request(settings);
        exact.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(exact.isIdle(), 120000);
        QCOMPARE(shown.size(), size_t(1));
        exact.forgetPhoto();
        QVERIFY(!exact.hdrOf(1, hdrStepOf(later)));
    }

    // A stop asked for before a stage ends the step or the chain there.
    void aStoppedRenderEndsAtItsNextStage() {
        const Image photo = rgbaOf(fixtures::texturedScene(200, 300));
        EnhanceSettings settings = builtInPresets().front()->enhanceSettings();
        std::stop_source stop;
        stop.request_stop();
        const Result<Image> step = runHdrStep(photo, QStringLiteral("p.png"), hdrStepOf(settings), stop.get_token());
        QVERIFY(!step);
        QCOMPARE(step.reason(), kStepStopped);
        settings.softnessAmmount = 60.0f;  // a filter that reads neighbours, so the chain has a stage to stop at
        const Result<Image> part = renderChainPart(photo, settings, QRect(0, 0, 100, 100), stop.get_token());
        QVERIFY(!part);
        QCOMPARE(part.reason(), kChainStopped);
    }
};

QTEST_MAIN(ExactPreviewTest)
#include "exact_preview_test.moc"
