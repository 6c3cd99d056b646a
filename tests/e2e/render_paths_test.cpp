#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "editor/main_screen_view_controller.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "model/built_in_presets.h"
#include "support/synthetic.h"

// One photo, one set of settings, one picture: the editor's preview and
// export, the CLI and a preset's thumbnail all give what the composed render
// gives. A route with its own copy of the composition (another clip limit
// for the HDR amount, a step skipped, the chain's settings taken elsewhere)
// differs here for some preset.
class RenderPathsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString photo_;

    static double difference(const Image& a, const Image& b) {
        if (a.isNull() || b.isNull() || a.pixels().size() != b.pixels().size()) return 1e9;
        return cv::norm(a.pixels(), b.pixels(), cv::NORM_INF);
    }

    static Image rendered(const Image& image, const HdrSettingObject& preset) {
        const Result<Image> result = renderEnhanced(image, preset.enhanceSettings(), QStringLiteral("photo.png"));
        return result ? *result : Image();
    }

    // tonavex-cli enhance with the preset, its presets folder empty.
    Image throughCli(const HdrSettingObject& preset, const QString& output) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        environment.insert("XDG_STATE_HOME", dir_.filePath("state"));
        cli.setProcessEnvironment(environment);
        cli.start(TONAVEX_CLI, {"enhance", photo_, "-o", output, "--preset", preset.strPresetTitle()});
        // Only a guard against a hang: a loaded machine may take its time.
        if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
            qWarning().noquote() << cli.readAllStandardError();
            return {};
        }
        return ImageFileService::load(output);
    }

    static bool waitIdle(MainScreenViewController& editor) {
        return QTest::qWaitFor([&] { return editor.isIdleWithPreview(); }, 300000);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        photo_ = dir_.filePath("photo.png");
        // Small and stored losslessly, so that every route reads the same pixels;
        // smooth, so that the HDR step's clip limit shows (noise has a flat histogram).
        QVERIFY(cv::imwrite(QFile::encodeName(photo_).toStdString(), fixtures::gradientWithShadow(64, 96)));
    }

    void everyRouteGivesTheComposedPicture() {
        const Image photo = ImageFileService::load(photo_);
        QVERIFY(!photo.isNull());
        EditingState state;
        UserDefaults defaults(dir_.filePath("Tonavex.cbor"));
        MainScreenViewController editor(state, defaults);
        editor.resize(1400, 900);
        editor.show();
        editor.updateSelectedImageToBeFilteredWithPath(photo_);
        QVERIFY(waitIdle(editor));
        int index = 0;
        for (const auto& preset : builtInPresets()) {
            const QByteArray title = preset->strPresetTitle().toUtf8();
            const Image expected = rendered(photo, *preset);
            QVERIFY2(!expected.isNull(), title);
            QVERIFY2(difference(expected, photo) > 0, title);
            QVERIFY2(difference(renderPresetThumbnail(*preset, photo), expected) == 0, title);
            QVERIFY2(difference(throughCli(*preset, dir_.filePath(QStringLiteral("cli%1.png").arg(index))), expected) == 0, title);

            editor.changeSettingAccordingToPreset(*preset);
            QVERIFY2(waitIdle(editor), title);
            // The preview renders the visible part, which the editor keeps in a file of its own.
            const Image visible = ImageFileService::load(state.selectedImageFileToProccessing->filePath);
            QVERIFY2(difference(editor.imgFilteredOriginal(), rendered(visible, *preset)) == 0, title);

            const QString exported = dir_.filePath(QStringLiteral("export%1.png").arg(index++));
            editor.exportToPath(exported, 0.9);
            QVERIFY2(QTest::qWaitFor([&] { return !editor.lastExportedImage().isNull() && editor.isIdleWithPreview(); }, 300000), title);
            QVERIFY2(difference(ImageFileService::load(exported), expected) == 0, title);
        }
    }
};

QTEST_MAIN(RenderPathsTest)
#include "render_paths_test.moc"
