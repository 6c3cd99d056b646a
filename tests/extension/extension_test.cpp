/*
 * Loads the editing plug-in from its built file and drives its content-editing controllers the way
 * a host does. Each test starts an edit on a freshly written JPEG fixture, waits for previews
 * through a signal spy and finishes through the completion handler. It then compares the written
 * TIFF, pixel by pixel, with a render the imaging library makes directly from the same default
 * settings. Every edit gets its own numbered photo in one temporary directory, counted by edits_.
 * A second group wraps a controller in an EditSession built from parsed command-line options and
 * reads the exit code carried by its finished signal. initTestCase must run first, because it
 * redirects the configuration directory and loads the plug-in that every test uses.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/core.hpp>

#include "extension/adjustment_record.h"
#include "extension/content_editing.h"
#include "extension/host/edit_failure.h"
#include "extension/host/edit_session.h"
#include "extension/host/host_options.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/utils.h"
#include "model/built_in_presets.h"
#include "model/preset_archive.h"
#include "model/user_defaults.h"
#include "support/image_files.h"
#include "support/synthetic.h"
#include "support/temp_dir.h"

// The plug-in driven through its host contract on the offscreen platform,
// one fresh controller per edit as a host makes them.
class ExtensionTest : public QObject {
    Q_OBJECT

private:
    // One controller's edit: the plug-in's QObject, the same object cast to the controller
    // interface, a spy counting its previewReady signals, and the photo and result paths handed to
    // it.
    struct Edit {
        QObject* object = nullptr;
        ContentEditingController* controller = nullptr;
        std::unique_ptr<QSignalSpy> previews;
        ContentEditingInput input;
    };

    QTemporaryDir dir_;
    ContentEditingExtension* plugin_ = nullptr;
    int edits_ = 0;

    // Writes a 300 by 420 gradient JPEG carrying the given EXIF orientation under a fresh name,
    // then sizes and shows the editor view before starting the edit, as a host would. The rendered
    // path sits beside the photo with a fixed suffix.
    Edit startEdit(int orientation = 1) {
        Edit e;
        e.object = plugin_->createContentEditingController(this);
        e.controller = qobject_cast<ContentEditingController*>(e.object);
        e.previews = std::make_unique<QSignalSpy>(e.object, SIGNAL(previewReady()));
        const QString name = QStringLiteral("photo%1").arg(++edits_);
        e.input = {dir_.filePath(name + ".jpg"), dir_.filePath(name + "_tonavex.tif")};
        fixtures::writeFile(e.input.fullSizeImagePath.toStdString(), fixtures::jpegWithMetadata(fixtures::gradientWithShadow(300, 420), orientation));
        QWidget* view = e.controller->editorView();
        view->resize(1300, 850);
        view->show();
        e.controller->startContentEditingWithInput(e.input, QImage());
        return e;
    }

    // The spy counts every previewReady since the edit began, so the second preview after a change
    // is count 2; gives up after 30 seconds.
    static bool waitPreview(Edit& e, int count = 1) {
        return QTest::qWaitFor([&] { return e.previews->count() >= count; }, 30000);
    }

    // The editor shows a preview and nothing runs, waits or settles (a layout
    // change after the first preview re-crops the visible part).
    static bool waitIdle(Edit& e) {
        return QTest::qWaitFor([&] {
            bool idle = false;
            // Called by name through the meta-object system, so the view's class must expose
            // isIdleWithPreview as invokable. If the call fails, idle stays false and the wait
            // runs out instead.
            QMetaObject::invokeMethod(e.controller->editorView(), "isIdleWithPreview", Q_RETURN_ARG(bool, idle));
            return idle;
        }, 30000);
    }

    // Only works if the controller calls the handler before
    // finishContentEditingWithCompletionHandler returns; a later call would write into locals that
    // are already gone.
    static ContentEditingOutput finish(Edit& e) {
        ContentEditingOutput result;
        bool called = false;
        e.controller->finishContentEditingWithCompletionHandler([&](const ContentEditingOutput& output) {
            result = output;
            called = true;
        });
        // QVERIFY returns from the function it sits in, which only compiles in a void function, so
        // it is wrapped in a lambda here; a failure still marks the test failed.
        [&] { QVERIFY(called); }();
        return result;
    }

    // What the editor's default settings make of the photo with HDR amount `amount`.
    static cv::Mat expectedRender(const QString& photo, float amount) {
        const auto settings = defaultHdrSetting();
        // The amount is truncated and divided by ten as an integer, so 15 becomes 1, 40 becomes 4
        // and 99.9 becomes 99 / 10 = 9.
        const Image hdr = getHDROfImage(ImageFileService::load(photo), QFileInfo(photo).fileName(), qint64(amount) / 10,
                                        settings->applyHDR().boolValue(), settings->applyColorCorrection().boolValue(),
                                        settings->applyContrastCorrection().boolValue());
        return Utils::sharedUtils().customEnhanceImageWithPresetObject(hdr, QString(), QString(), settings->enhanceSettings()).pixels();
    }

    static double differenceFromFile(const QString& path, const cv::Mat& expected) {
        const Image written = ImageFileService::load(path);
        // A file that cannot be read, or one of another size, gives 1e9 so that any comparison
        // with 0.0 fails.
        if (written.isNull() || written.pixels().size() != expected.size()) return 1e9;
        return cv::norm(written.pixels(), expected, cv::NORM_INF);
    }

    // The host's session on a photo made for it, with tonavex-edit's arguments after PHOTO.
    struct Hosted {
        QString photo;
        HostOptions options;
        std::unique_ptr<EditSession> session;
        std::unique_ptr<QSignalSpy> previews, finished;
    };

    // parseHostOptions yields either options or an error string; std::get throws if the arguments
    // given here were refused. The session holds both the controller interface and the QObject it
    // came from.
    Hosted host(const std::string& photoBytes, const QStringList& arguments) {
        Hosted h;
        h.photo = dir_.filePath(QStringLiteral("hosted%1.jpg").arg(++edits_));
        fixtures::writeFile(h.photo.toStdString(), photoBytes);
        h.options = std::get<HostOptions>(parseHostOptions(QStringList{h.photo} + arguments));
        QObject* object = plugin_->createContentEditingController(this);
        h.session = std::make_unique<EditSession>(qobject_cast<ContentEditingController*>(object), object, h.options);
        h.previews = std::make_unique<QSignalSpy>(object, SIGNAL(previewReady()));
        h.finished = std::make_unique<QSignalSpy>(h.session.get(), &EditSession::finished);
        return h;
    }

    static std::string photoBytes() { return fixtures::jpegWithMetadata(fixtures::gradientWithShadow(300, 420), 1); }

private slots:
    void initTestCase() {
        // Points the per-user configuration location into the temporary directory before the
        // plug-in loads, so the defaults and presets the tests write stay there.
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        QPluginLoader loader(QStringLiteral(TONAVEX_EXTENSION_FILE));
        plugin_ = qobject_cast<ContentEditingExtension*>(loader.instance());
        QVERIFY2(plugin_, qPrintable(loader.errorString()));
    }

    void untouchedEditIsRenderedFullSizeWithTheDefaults() {
        Edit e = startEdit();
        const AdjustmentData earlier = AdjustmentRecord::forPath(e.input.fullSizeImagePath);
        // The controller must decline a record that names only this photo, so the edit starts from
        // the defaults.
        QVERIFY(!e.controller->canHandleAdjustmentData(earlier));
        QVERIFY(e.controller->shouldShowCancelConfirmation());
        QVERIFY(waitPreview(e));
        QCOMPARE(e.controller->editorView()->findChild<QLabel*>(QStringLiteral("txtZoomLevel"))->text(), QStringLiteral("100 %"));
        const ContentEditingOutput output = finish(e);
        QCOMPARE(output.error, QString());
        QCOMPARE(output.renderedContentPath, e.input.renderedContentPath);
        // Full size: the bitmap is 420 wide by 300 high, the fixture's own dimensions.
        QCOMPARE(ImageFileService::bitmapRepresentations(output.renderedContentPath).value(0), QSize(420, 300));
        // An untouched edit must equal the default render at amount 15 exactly, with a largest
        // channel difference of zero.
        QCOMPARE(differenceFromFile(output.renderedContentPath, expectedRender(e.input.fullSizeImagePath, 15)), 0.0);
        // The record names the photo and nothing else.
        QCOMPARE(output.adjustmentData.formatIdentifier, QStringLiteral("com.Marrowick.hdr.tonavexextension"));
        QCOMPARE(output.adjustmentData.formatVersion, QStringLiteral("1.0"));
        QCOMPARE(AdjustmentRecord::archivedPath(output.adjustmentData.data), std::optional<QString>(e.input.fullSizeImagePath));
        const auto json = AdjustmentRecord::fromJson(AdjustmentRecord::toJson(output.adjustmentData));
        // Turning the record into JSON and back keeps its data byte for byte.
        QVERIFY(json && json->data == output.adjustmentData.data);
    }

    // A host gets its result upright, tagged so, with the photo's metadata
    // and profile, compressed; a photo stored sideways (orientation 6) too.
    void theRenderedResultIsUprightWithThePhotosMetadata() {
        Edit e = startEdit(6);
        QVERIFY(waitPreview(e));
        const ContentEditingOutput output = finish(e);
        QCOMPARE(output.error, QString());
        const ImageProperties written = ImageFileService::properties(output.renderedContentPath);
        // Orientation 6 stores the 420 by 300 image turned a quarter; once written upright it is
        // 300 wide and 420 high, tagged 1.
        QCOMPARE(written.value("PixelWidth").toInt(), 300);  // stored upright: 420 x 300 turned
        QCOMPARE(written.value("PixelHeight").toInt(), 420);
        QCOMPARE(written.value("Orientation", 1).toInt(), 1);
        QCOMPARE(written.value("{Exif}").toMap().value("DateTimeOriginal").toString(), QStringLiteral("2021:06:05 14:03:59"));
        QCOMPARE(written.value("{TIFF}").toMap().value("Model").toString(), QStringLiteral("Fixture Camera 9"));
        QVERIFY(!written.value("ICCProfile").toByteArray().isEmpty());
        QFile file(output.renderedContentPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Uncompressed 8-bit RGB would need 300 * 420 * 3 = 378000 bytes; a smaller file shows
        // compression was applied.
        QVERIFY2(file.size() < 300 * 420 * 3, "LZW-compressed");
    }

    void anAmountOf99Point9RendersWithSigma9() {
        Edit e = startEdit();
        QVERIFY(waitPreview(e));
        auto* amount = e.controller->editorView()->findChild<QLineEdit*>(QStringLiteral("txtHdrAmount"));
        amount->setText(QStringLiteral("99.9"));
        // Setting the text alone changes nothing; the editor reacts to editingFinished, which is
        // emitted by hand here.
        emit amount->editingFinished();
        QVERIFY(waitPreview(e, 2));
        const ContentEditingOutput output = finish(e);
        const cv::Mat sigma9 = expectedRender(e.input.fullSizeImagePath, 99.9f);
        QCOMPARE(differenceFromFile(output.renderedContentPath, sigma9), 0.0);
        // Proves the amount matters: the sigma 9 render differs from the default one, so the zero
        // difference above is not trivial.
        QVERIFY(cv::norm(sigma9, expectedRender(e.input.fullSizeImagePath, 15), cv::NORM_INF) > 0);
    }

    void finishingDuringAPreviewRunHandsOverTheFinalRender() {
        Edit e = startEdit();
        QVERIFY(waitPreview(e));
        // Waits until the first preview has settled, so the change below starts a new run rather
        // than joining a pending one.
        QVERIFY(waitIdle(e));
        auto* amount = e.controller->editorView()->findChild<QLineEdit*>(QStringLiteral("txtHdrAmount"));
        amount->setText(QStringLiteral("40"));
        emit amount->editingFinished();  // a preview run starts and is still running
        // The view is disabled while a preview run is in progress; finishing now must still hand
        // over the render for amount 40.
        QVERIFY(!e.controller->editorView()->isEnabled());
        const ContentEditingOutput output = finish(e);
        const std::string handedOver = readBytes(output.renderedContentPath.toStdString());
        QCOMPARE(differenceFromFile(output.renderedContentPath, expectedRender(e.input.fullSizeImagePath, 40)), 0.0);
        QVERIFY(QTest::qWaitFor([&] { return e.controller->editorView()->isEnabled(); }, 30000));
        QTest::qWait(300);
        // Once the run ends and a further 300 ms pass, the handed-over file is unchanged, so the
        // late preview run does not rewrite it.
        QCOMPARE(readBytes(output.renderedContentPath.toStdString()), handedOver);
    }

    void cancellingWritesNothing() {
        Edit e = startEdit();
        QVERIFY(waitPreview(e));
        e.controller->cancelContentEditing();
        // Cancelling after a preview leaves no result file behind.
        QVERIFY(!QFileInfo::exists(e.input.renderedContentPath));
    }

    void anUnreadablePhotoRendersNothingAndSaysSo() {
        Edit e;
        // The edit is never started and the photo does not exist; finishing must report an error
        // and write no file.
        e.object = plugin_->createContentEditingController(this);
        e.controller = qobject_cast<ContentEditingController*>(e.object);
        e.input = {dir_.filePath("missing.jpg"), dir_.filePath("missing_tonavex.tif")};
        const ContentEditingOutput output = finish(e);
        QVERIFY(!output.error.isEmpty());
        QVERIFY(!QFileInfo::exists(e.input.renderedContentPath));
    }

    void theApplicationAndTheExtensionKeepTheirOwnPresets() {
        auto mine = std::make_shared<HdrSettingObject>(*defaultHdrSetting());
        mine->setStrPresetTitle(QStringLiteral("Only In The App"));
        UserDefaults application(UserDefaults::standardPath(QStringLiteral("Tonavex")));
        // Stores a user preset under the application's own defaults path before the edit starts.
        QVERIFY(application.setValue(UserDefaults::kUserPresets, archivePresetList({mine})));
        Edit e = startEdit();
        QVERIFY(waitPreview(e));
        // A built-in preset can be selected, but the one stored for the application cannot; the
        // extension writes its own defaults file instead.
        QVERIFY(e.controller->selectPresetNamed(QStringLiteral("fiery cinematic")));
        QVERIFY(!e.controller->selectPresetNamed(QStringLiteral("Only In The App")));
        QVERIFY(QFileInfo::exists(UserDefaults::standardPath(QStringLiteral("TonavexExtension"))));
    }

    // Without --accept a user is there: a photo the extension cannot open ends
    // the edit (2) once the message saying why was dismissed, writing nothing.
    void theHostTellsTheUserWhyAPhotoCannotBeOpened() {
        Hosted h = host("this is no picture", {});
        QString told;
        QTimer user;  // answers the message as soon as it is shown
        // Polls every 20 ms for a modal message box carrying the edit-failure object name, records
        // its text and accepts it, standing in for the user.
        connect(&user, &QTimer::timeout, this, [&told] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != kEditFailureName) return;
            told = box->text();
            box->accept();
        });
        user.start(20);
        QVERIFY(h.session->start());
        h.session->show();
        QTRY_COMPARE_WITH_TIMEOUT(h.finished->count(), 1, 30000);
        // The finished signal's first argument is the exit code; 2 is expected for a photo that
        // cannot be read.
        QCOMPARE(h.finished->first().first().toInt(), 2);
        QVERIFY2(told.contains(h.photo) && told.contains(QStringLiteral("damaged")), qPrintable(told));
        // Neither the output image nor the adjustment record may exist after the failure.
        QVERIFY(!QFileInfo::exists(h.options.output));
        QVERIFY(!QFileInfo::exists(h.options.adjustment));
    }

    // --preset is applied once the first preview is in place, with or without
    // --accept; Done then renders what --accept renders by itself.
    void aPresetIsAppliedWithoutAccept() {
        Hosted accepted = host(photoBytes(), {"--preset", "Fiery Cinematic", "--accept"});
        QVERIFY(accepted.session->start());
        // With --accept the session finishes by itself, with exit code 0, once the preset has
        // rendered.
        QTRY_COMPARE_WITH_TIMEOUT(accepted.finished->count(), 1, 60000);
        QCOMPARE(accepted.finished->first().first().toInt(), 0);

        Hosted byUser = host(photoBytes(), {"--preset", "Fiery Cinematic"});
        QVERIFY(byUser.session->start());
        QTRY_VERIFY_WITH_TIMEOUT(byUser.previews->count() >= 2, 60000);  // the first preview, then the preset's
        QCOMPARE(byUser.finished->count(), 0);  // the user decides when it is done
        // done() must emit finished at once, since the count is read straight after it without
        // waiting.
        byUser.session->done();
        QCOMPARE(byUser.finished->first().first().toInt(), 0);
        const cv::Mat preset = ImageFileService::load(accepted.options.output).pixels();
        // The user's Done gives exactly the file --accept produced, and it differs from the
        // default render, so the preset was really applied.
        QCOMPARE(differenceFromFile(byUser.options.output, preset), 0.0);
        QVERIFY(differenceFromFile(byUser.options.output, expectedRender(byUser.photo, 15)) > 0);
    }

    void hostOptions() {
        const auto parsed = [](const QStringList& args) { return parseHostOptions(args); };
        // A lone photo gets an output and an adjustment record beside it, derived from its base
        // name, and may not replace an existing output.
        const auto edit = std::get<HostOptions>(parsed({"/p/cat.jpg"}));
        QCOMPARE(edit.output, QStringLiteral("/p/cat_tonavex.tif"));
        QCOMPARE(edit.adjustment, QStringLiteral("/p/cat_tonavex.adjustment.json"));
        QVERIFY(!edit.mayReplaceOutput);
        const auto inPlace = std::get<HostOptions>(parsed({"--in-place", "/p/cat.jpg", "--accept"}));
        // --in-place writes over the photo itself, with no adjustment record, and is always
        // allowed to replace it.
        QVERIFY(inPlace.mode == HostOptions::Mode::InPlace && inPlace.output == "/p/cat.jpg" && inPlace.accept);
        QVERIFY(inPlace.adjustment.isEmpty());
        // Two positional arguments name the input and output photos; replacing that output needs
        // --overwrite.
        const auto inOut = std::get<HostOptions>(parsed({"/p/cat.nef.tif", "/tmp/out.tif", "--preset", "Bright Day"}));
        QVERIFY(inOut.mode == HostOptions::Mode::InOut && inOut.output == "/tmp/out.tif" && inOut.preset == "Bright Day");
        QVERIFY(!inOut.mayReplaceOutput);  // asked first, or refused with --accept
        QVERIFY(std::get<HostOptions>(parsed({"/p/a.tif", "/tmp/out.tif", "--overwrite"})).mayReplaceOutput);
        QVERIFY(std::get<HostOptions>(parsed({"/p/a.jpg", "--output", "/tmp/out.tif", "--overwrite"})).mayReplaceOutput);
        QVERIFY(inPlace.mayReplaceOutput);
        // Refused are: no arguments, --output without a value, three positional paths, an unknown
        // option, --in-place with an output, and an output equal to the photo. Each gives an error
        // string.
        for (const QStringList& wrong : QList<QStringList>{{}, {"--output"}, {"a.jpg", "b.tif", "c.tif"}, {"--frobnicate", "a.jpg"},
                                                          {"--in-place", "a.jpg", "b.tif"}, {"/p/a.jpg", "--output", "/p/a.jpg"}})
            QVERIFY2(std::holds_alternative<QString>(parsed(wrong)), qPrintable(wrong.join(' ')));
        // --verbose is off unless given.
        QVERIFY(std::get<HostOptions>(parsed({"/p/a.jpg", "--verbose"})).verbose && !edit.verbose);
    }

    // Whether a failure may wait for a user: asked even of arguments that cannot be taken.
    void acceptIsSeenInArgumentsThatCannotBeTaken() {
        // asksToAccept finds --accept even when the rest cannot be parsed; after "--" every
        // argument counts as a path.
        const QList<std::pair<QStringList, bool>> cases{
            {{"--frobnicate", "a.jpg", "--accept"}, true},
            {{"a.jpg", "b.tif", "c.tif", "--accept"}, true},
            {{"--frobnicate", "a.jpg"}, false},
            {{"--", "--accept", "a.jpg"}, false},  // a photo named --accept
        };
        for (const auto& [arguments, accepts] : cases) QVERIFY2(asksToAccept(arguments) == accepts, qPrintable(arguments.join(' ')));
    }
};

QTEST_MAIN(ExtensionTest)
#include "extension_test.moc"
