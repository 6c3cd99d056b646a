#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/feedback_and_rating.h"
#include "app/feedback_upload.h"
#include "app/feedback_window_controller.h"
#include "app/main_window_controller.h"
#include "editor/main_screen_view_controller.h"
#include "model/notification_center.h"

namespace {

// A feedback service on this machine that keeps the one request it gets and
// answers it with `status`, or never answers when `status` is 0.
class FakeService : public QObject {
public:
    explicit FakeService(int status) : status_(status) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* peer = server_.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }
    bool complete() const { return complete_; }
    QByteArray head, body;

private:
    void read(QTcpSocket* peer) {
        received_ += peer->readAll();
        const qsizetype end = received_.indexOf("\r\n\r\n");
        if (end < 0) return;
        head = received_.left(end);
        const QByteArray length = header("Content-Length");
        body = received_.mid(end + 4);
        if (body.size() < length.toLongLong()) return;
        complete_ = true;
        if (status_ == 0) return;
        peer->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        peer->disconnectFromHost();
    }

public:
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':')) return line.mid(name.size() + 1).trimmed();
        return {};
    }

private:
    int status_;
    QTcpServer server_;
    QByteArray received_;
    bool complete_ = false;
};

QMap<QString, QString> leaves(const QString& xml) {
    QMap<QString, QString> values;
    QXmlStreamReader reader(xml);
    QString name;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) name = reader.name().toString();
        if (reader.isCharacters()) values[name] += reader.text().toString();
    }
    return values;
}

QMessageBox* visibleBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Answers a box with the button `answer` and reports its text.
QString answer(QMessageBox* box, const QString& answer) {
    const QString text = box->text();
    for (QAbstractButton* b : box->buttons())
        if (b->text() == answer) b->click();
    return text;
}

}  // namespace

// The shell's windows on the offscreen platform.
class ShellWindowsTest : public QObject {
    Q_OBJECT

private:
    struct Shell {
        QTemporaryDir dir;
        EditingState state;
        std::unique_ptr<UserDefaults> defaults;
        std::unique_ptr<MainWindowController> windows;
    };

    // A shell on the defaults in `dir` (a fresh folder when empty), on its first launch there.
    static std::unique_ptr<Shell> startShell(const QString& dir = {}) {
        auto s = std::make_unique<Shell>();
        s->defaults = std::make_unique<UserDefaults>((dir.isEmpty() ? s->dir.path() : dir) + "/Tonavex.cbor");
        if (!s->defaults->contains(UserDefaults::kIsFirstTime)) s->defaults->setValue(UserDefaults::kIsFirstTime, "yes");
        s->windows = std::make_unique<MainWindowController>(s->state, *s->defaults, [] { return true; });
        s->windows->initSetup();
        return s;
    }

    static std::unique_ptr<FeedbackWindowController> sheet(const QUrl& service, bool online = true) {
        ServiceAddresses addresses{QUrl(), QUrl(), QUrl(), service, QStringLiteral("https://feedback.example/")};
        auto form = std::make_unique<FeedbackWindowController>(nullptr, addresses, [online] { return online; });
        form->emailField()->setText(QStringLiteral("  Anna@Example.ORG \n"));
        form->typeButton()->setCurrentIndex(3);
        form->messageView()->setPlainText(QStringLiteral("  Fish & chips < bread  "));
        form->sendLogsBox()->setChecked(false);
        form->open();
        return form;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4")); }

    void firstLaunchShowsTheTipsOnceThenTheLoadWindow() {
        QTemporaryDir dir;
        {
            auto s = startShell(dir.path());
            QTRY_VERIFY(s->windows->tipsWindow() && s->windows->tipsWindow()->isVisible());
            QCOMPARE(s->defaults->value(UserDefaults::kIsFirstTime).toString(), QStringLiteral("no"));
            // Only the private scheme's two operations are reachable from the page.
            auto* page = s->windows->tipsWindow()->findChild<QTextBrowser*>();
            emit page->anchorClicked(QUrl(QStringLiteral("https://elsewhere.example/elementClicked")));
            QVERIFY(s->windows->tipsWindow()->isVisible());
            emit page->anchorClicked(QUrl(QStringLiteral("tonavex-tips:elementClicked")));
            QVERIFY(!s->windows->tipsWindow()->isVisible());
            QVERIFY(s->windows->loadImageWindow() && s->windows->loadImageWindow()->isVisible());
        }
        auto again = startShell(dir.path());
        QVERIFY(again->windows->loadImageWindow() && again->windows->loadImageWindow()->isVisible());
        QTest::qWait(400);
        QVERIFY(!again->windows->tipsWindow());
    }

    void theEditorGetsItsTitleBarWithTheFirstPhoto() {
        auto s = startShell();
        QTRY_VERIFY(s->windows->tipsWindow());
        s->windows->elementClicked();
        const QString photo = s->dir.filePath("photo.png");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 150));
        QVERIFY(picture.save(photo));
        s->windows->loadImageWithPath(photo);
        QMainWindow* window = s->windows->mainWindow();
        QVERIFY(window->isVisible());
        QVERIFY(!s->windows->loadImageWindow()->isVisible());
        QWidget* bar = window->menuWidget();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("vwTopContainer"));
        QCOMPARE(bar->height(), 70);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(bar->findChild<QToolButton*>(QStringLiteral("btnFeedback")));
        QVERIFY(bar->findChild<QToolButton*>(QStringLiteral("btnRateUs")));
        // The menus live in the bar and still work; saving waits for the photo.
        auto* menus = bar->findChild<QMenuBar*>();
        QVERIFY(menus);
        QAction* save = nullptr;
        for (QAction* a : menus->findChildren<QAction*>())
            if (a->shortcut() == QKeySequence::Save) save = a;
        QVERIFY(save);
        QTRY_VERIFY_WITH_TIMEOUT(s->windows->editor()->isIdleWithPreview(), 30000);
        QVERIFY(save->isEnabled());
        // Tips from the menu float over the editor and lead back to it.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationShowTips"));
        QVERIFY(s->windows->tipsWindow()->isVisible());
        QCOMPARE(s->windows->tipsWindow()->parentWidget(), window);
        s->windows->elementClicked();
        QVERIFY(!s->windows->tipsWindow()->isVisible());
        QVERIFY(!s->windows->loadImageWindow()->isVisible());
        QVERIFY(window->isVisible());
    }

    void feedbackGoesToTheServiceAndIsThanked() {
        for (int status : {200, 500}) {
            FakeService service(status);
            auto form = sheet(service.url());
            int thanked = 0;
            QObject observer;
            NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("notificationSubmitFeedback"),
                                                            [&](const NotificationCenter::Notification&) { ++thanked; });
            form->submitFeedback();
            QCOMPARE(form->emailField()->text(), QStringLiteral("anna@example.org"));
            QVERIFY(!form->isVisible());
            QTRY_VERIFY(service.complete());
            QVERIFY(service.head.startsWith("POST /miscserviceandrall/MiscService.asmx HTTP/1.1"));
            QCOMPARE(service.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
            QCOMPARE(service.header("SOAPAction"), QByteArray("https://feedback.example/UploadFeedback"));
            QCOMPARE(service.header("Content-Length").toLongLong(), service.body.size());
            const QMap<QString, QString> document = leaves(leaves(QString::fromUtf8(service.body))["input"]);
            QCOMPARE(document["email"], QStringLiteral("anna@example.org"));
            QCOMPARE(document["feedback_type"], QStringLiteral("I want to report a problem"));
            QCOMPARE(document["content"], QStringLiteral("Fish & chips (lessthan) bread"));
            QCOMPARE(document["logs_Data"], QStringLiteral("LOGSNOTSELECTED"));
            // An error status is still an answer: the report arrived.
            QTRY_COMPARE(thanked, 1);
        }
    }

    void aServiceThatNeverAnswersTimesOutWithoutThanks() {
        FakeService service(0);
        auto form = sheet(service.url());
        form->setTimeoutMs(1000);
        int thanked = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("notificationSubmitFeedback"),
                                                        [&](const NotificationCenter::Notification&) { ++thanked; });
        form->submitFeedback();
        // The program stays responsive while the request waits.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QTRY_VERIFY(service.complete());
        QTest::qWait(2000);
        QVERIFY(ticks >= 20);
        QCOMPARE(thanked, 0);
    }

    void theFormSaysWhatIsMissing() {
        auto form = sheet(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        form->emailField()->setText(QStringLiteral("anna@example"));
        form->typeButton()->setCurrentIndex(0);
        form->messageView()->setPlainText(QStringLiteral("   \n  "));
        QVERIFY(form->areThereEmptyFieldsForFeedback());
        for (const char* label : {"lblFBInvalidEmail", "lblFBInvalidType", "lblFBInvalidExp"})
            QVERIFY2(form->isErrorShown(QLatin1String(label)), label);
        form->submitFeedback();
        QVERIFY(form->isVisible());

        auto offline = sheet(QUrl(QStringLiteral("http://127.0.0.1:9/")), false);
        const QString typed = offline->emailField()->text();
        QString shown;
        QTimer::singleShot(100, [&shown] { shown = answer(visibleBox(), QStringLiteral("OK")); });
        offline->submitFeedback();
        QCOMPARE(shown, QStringLiteral("Internet Not Connected"));
        QVERIFY(offline->isVisible());
        QCOMPARE(offline->emailField()->text(), typed);
    }

    void theRatePromptComesWithTheFirstAndEverySeventhExport() {
        QTemporaryDir dir;
        EditingState state;
        UserDefaults defaults(dir.filePath("Tonavex.cbor"));
        MainScreenViewController editor(state, defaults);
        QStringList opened;
        new FeedbackAndRating(&editor, defaults, [] { return true; }, [&opened](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        QList<int> prompts;
        for (int exportNumber = 1; exportNumber <= 8; ++exportNumber) {
            emit editor.exportWritten();
            if (QMessageBox* prompt = visibleBox()) {
                prompts << exportNumber;
                // "NO" the first time; "YES" the second, which opens the store page.
                answer(prompt, prompts.size() == 1 ? QStringLiteral("NO") : QStringLiteral("YES"));
            }
            if (exportNumber == 1) QVERIFY(!defaults.contains(UserDefaults::kAppVersion));
        }
        QCOMPARE(prompts, (QList<int>{1, 8}));
        QCOMPARE(opened, QStringList{QStringLiteral("https://www.tonavex.app/rate/")});
        QCOMPARE(defaults.value(UserDefaults::kAppVersion).toString(), QCoreApplication::applicationVersion());
        // Rated for this version: no more prompts, whatever the count.
        for (int i = 0; i < 8; ++i) emit editor.exportWritten();
        QCOMPARE(defaults.value(UserDefaults::kRateMeCount).toInt(), 1);
    }
};

QTEST_MAIN(ShellWindowsTest)
#include "shell_windows_test.moc"
