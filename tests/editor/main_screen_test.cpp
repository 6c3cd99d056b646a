#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/imgproc.hpp>

#include "editor/main_screen_view_controller.h"
#include "imaging/temporary_directory.h"
#include "support/image_files.h"
#include "support/synthetic.h"

// The editor driven without a screen: each test opens a small photo and waits
// for the editor to be idle with its first preview.
class MainScreenTest : public QObject {
    Q_OBJECT

private:
    struct Editor {
        QTemporaryDir dir;
        EditingState state;
        std::unique_ptr<UserDefaults> defaults;
        std::unique_ptr<MainScreenViewController> editor;
        QString photo;
    };

    std::unique_ptr<Editor> openEditor() {
        auto e = std::make_unique<Editor>();
        e->defaults = std::make_unique<UserDefaults>(e->dir.filePath("Tonavex.cbor"));
        e->editor = std::make_unique<MainScreenViewController>(e->state, *e->defaults);
        e->editor->resize(1400, 900);
        e->editor->show();
        e->photo = e->dir.filePath("harbour.jpg");
        cv::Mat bgr = fixtures::gradientWithShadow(400, 600);
        fixtures::writeFile(e->photo.toStdString(), fixtures::jpegWithMetadata(bgr, 1));
        e->editor->updateSelectedImageToBeFilteredWithPath(e->photo);
        return e;
    }

    static bool waitIdle(MainScreenViewController& editor, int ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(20);
            if (editor.isIdleWithPreview()) return true;
        }
        return false;
    }

private slots:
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

    void aRequestDuringARunIsDropped() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        e->editor->applyCustomEnhanceFilter();
        QVERIFY(e->editor->isRunningAlgorithm());
        e->editor->applyCustomEnhanceFilter();
        e->editor->enhanceImageWithSliderValue(40, true);
        QVERIFY(waitIdle(*e->editor));
        QTest::qWait(700);
        QCOMPARE(e->editor->runsStarted(), runs + 1);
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
        QTest::qWait(300);
        e->editor->btnZoomInTapped();
        QTest::qWait(400);
        QCOMPARE(e->editor->runsStarted(), runs);
        QVERIFY(waitIdle(*e->editor));
        QTest::qWait(800);
        QCOMPARE(e->editor->runsStarted(), runs + 1);
        QCOMPARE(e->editor->zoomText(), QStringLiteral("Zoom: 120 %"));
    }

    void singleAndSplitShareARunDualNeedsItsOwn() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        const int runs = e->editor->runsStarted();
        e->editor->btnSingleSplitDualModeTapped(0);
        QVERIFY(waitIdle(*e->editor));
        QTest::qWait(300);
        QCOMPARE(e->editor->runsStarted(), runs);
        e->editor->btnSingleSplitDualModeTapped(2);
        QTest::qWait(300);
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

    void dividerAt95ComesBackAt90() {
        auto e = openEditor();
        QVERIFY(waitIdle(*e->editor));
        e->editor->setSplitDividerPercent(95);
        QVERIFY(qAbs(e->editor->lastSplitViewDividerPosPercent() - 95) < 0.5);
        e->editor->startTimerEventWithInterval(0.01f);
        QTest::qWait(100);
        QVERIFY(waitIdle(*e->editor));
        QCOMPARE(e->editor->lastSplitViewDividerPosPercent(), 90.0f);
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
        QCOMPARE(box->informativeText(), QStringLiteral(" Selected file is either damaged or not supported by application."));
        QVERIFY(!state.selectedImageFile);
    }
};

QTEST_MAIN(MainScreenTest)
#include "main_screen_test.moc"
