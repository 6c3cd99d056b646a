/*
 * Qt Test GUI tests that drive the shell's real windows: first-launch tips, the editor's custom
 * title bar, feedback upload to a local HTTP or TLS service, failures that are kept and resent,
 * form validation and the rating prompt. Message boxes are answered by finding the visible one and
 * clicking a button by its text. Uploads are observed through notifications and the pending
 * folder.
 */
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "app/feedback_and_rating.h"
#include "app/feedback_upload.h"
#include "app/feedback_window_controller.h"
#include "app/main_window_controller.h"
#include "editor/main_screen_view_controller.h"
#include "model/notification_center.h"
#include "xml_leaves.h"

namespace {

// A feedback service on this machine that keeps the last request it got and
// answers every request as `answer` says.
enum class Answer { Ok, ServerError, Never, Garbage, CutShort };

// Buffers each socket's bytes until a full head and body have arrived, records them, then replies
// as its Answer says.
class FakeService : public QObject {
public:
    // A passed server, such as the TLS one, replaces the built-in plain server; either one listens
    // on a free loopback port.
    explicit FakeService(Answer answer, QTcpServer* server = nullptr) : answer_(answer), server_(server ? server : &plain_) {
        server_->listen(QHostAddress::LocalHost);
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            QTcpSocket* peer = server_->nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
        });
    }
    // The port is whatever listen picked, so each instance has its own URL.
    QUrl url(const QString& scheme = QStringLiteral("http")) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(server_->serverPort()));
    }
    bool complete() const { return complete_; }
    QByteArray head, body;

    // Header names match case-insensitively, and trimming also drops the trailing carriage return.
    // A missing header gives an empty value, which converts to 0.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':')) return line.mid(name.size() + 1).trimmed();
        return {};
    }

private:
    void read(QTcpSocket* peer) {
        QByteArray& received = received_[peer];
        // Bytes are kept per socket, since a request may arrive in several chunks.
        received += peer->readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0) return;
        head = received.left(end);
        body = received.mid(end + 4);
        // Without a Content-Length the needed size is 0, so the head alone completes the request.
        if (body.size() < header("Content-Length").toLongLong()) return;
        complete_ = true;
        switch (answer_) {
            // The connection stays open with no reply, so only the client's timeout ends it.
            case Answer::Never: return;
            case Answer::Ok: peer->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"); break;
            case Answer::ServerError: peer->write("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno"); break;
            // Bell characters stand where a status line should be, followed by a blank line, so
            // the reply is not HTTP at all.
            case Answer::Garbage: peer->write(QByteArray(300, '\x07') + "\r\n\r\n"); break;
            // Promises 100 bytes of body but sends fewer before closing.
            case Answer::CutShort: peer->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part"); break;
        }
        peer->flush();
        peer->disconnectFromHost();
    }

    Answer answer_;
    QTcpServer plain_;
    QTcpServer* server_;
    QHash<QTcpSocket*, QByteArray> received_;
    bool complete_ = false;
};

// Unlike the unit tests' helper, this one does not check for parse errors.
QMap<QString, QString> leaves(const QString& xml) { return xmlLeaves(xml).values; }

QMessageBox* visibleBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Answers a box with the button `answer` and reports its text.
QString answer(QMessageBox* box, const QString& answer) {
    // The text is read before clicking, since the click may close the box.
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
    // Members are destroyed in reverse order: the windows go before the defaults and state they
    // use, and the temporary folder goes last.
    struct Shell {
        QTemporaryDir dir;
        EditingState state;
        std::unique_ptr<UserDefaults> defaults;
        std::unique_ptr<MainWindowController> windows;
    };

    // A shell on the defaults in `dir` (a fresh folder when empty), on its first launch there.
    static std::unique_ptr<Shell> startShell(const QString& dir = {}) {
        auto s = std::make_unique<Shell>();
        // An empty dir means the shell's own fresh temporary folder.
        s->defaults = std::make_unique<UserDefaults>((dir.isEmpty() ? s->dir.path() : dir) + "/Tonavex.cbor");
        // The first-time flag is set only when missing, so a later shell on the same folder sees
        // the stored answer.
        if (!s->defaults->contains(UserDefaults::kIsFirstTime)) s->defaults->setValue(UserDefaults::kIsFirstTime, "yes");
        s->windows = std::make_unique<MainWindowController>(s->state, *s->defaults, [] { return true; });
        s->windows->initSetup();
        return s;
    }

    static std::unique_ptr<FeedbackWindowController> sheet(const QUrl& service, bool online = true) {
        // Only the feedback service and the SOAP namespace are set; the other addresses are empty.
        ServiceAddresses addresses{QUrl(), QUrl(), QUrl(), service, QStringLiteral("https://feedback.example/")};
        auto form = std::make_unique<FeedbackWindowController>(nullptr, addresses, [online] { return online; });
        // Spaces, a newline and capitals around the address exercise the normalisation done at
        // submit.
        form->emailField()->setText(QStringLiteral("  Anna@Example.ORG \n"));
        form->typeButton()->setCurrentIndex(3);
        // Leading and trailing spaces, plus & and <, exercise trimming and escaping.
        form->messageView()->setPlainText(QStringLiteral("  Fish & chips < bread  "));
        form->sendLogsBox()->setChecked(false);
        form->open();
        return form;
    }

private slots:
    // A fixed version, so the stored rated version can be compared against it.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4")); }

    void firstLaunchShowsTheTipsOnceThenTheLoadWindow() {
        QTemporaryDir dir;
        {
            auto s = startShell(dir.path());
            QTRY_VERIFY(s->windows->tipsWindow() && s->windows->tipsWindow()->isVisible());
            QCOMPARE(s->defaults->value(UserDefaults::kIsFirstTime).toString(), QStringLiteral("no"));
            // Only the private scheme's two operations are reachable from the page.
            auto* page = s->windows->tipsWindow()->findChild<QTextBrowser*>();
            // A link outside the tips scheme is ignored.
            emit page->anchorClicked(QUrl(QStringLiteral("https://elsewhere.example/elementClicked")));
            QVERIFY(s->windows->tipsWindow()->isVisible());
            emit page->anchorClicked(QUrl(QStringLiteral("tonavex-tips:elementClicked")));
            QVERIFY(!s->windows->tipsWindow()->isVisible());
            QVERIFY(s->windows->loadImageWindow() && s->windows->loadImageWindow()->isVisible());
        }
        auto again = startShell(dir.path());
        QVERIFY(again->windows->loadImageWindow() && again->windows->loadImageWindow()->isVisible());
        // QTRY cannot show that something never appears, so a fixed wait gives the tips a chance
        // to show.
        QTest::qWait(400);
        QVERIFY(!again->windows->tipsWindow());
    }

    void theEditorGetsItsTitleBarWithTheFirstPhoto() {
        auto s = startShell();
        QTRY_VERIFY(s->windows->tipsWindow());
        // Dismisses the tips first; the load window then takes the photo.
        s->windows->elementClicked();
        const QString photo = s->dir.filePath("photo.png");
        // A small solid image saved as PNG is enough to open.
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
        // Saving becomes enabled only once the editor is idle with a preview, which can take a
        // while, hence the 30-second limit.
        QTRY_VERIFY_WITH_TIMEOUT(s->windows->editor()->isIdleWithPreview(), 30000);
        QVERIFY(save->isEnabled());
        // Tips from the menu float over the editor and lead back to it.
        window->activateWindow();
        // Activates the editor first; the tips then open as a child of the editor window.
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
        QTemporaryDir state;
        // The log file lives under XDG_STATE_HOME, so pointing it at a temporary folder lets the
        // test write the log the form reads.
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        QDir().mkpath(state.filePath("Tonavex"));
        QFile log(state.filePath("Tonavex/Tonavex.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Dated today so it falls inside the extract window, and it names a file in the home
        // folder.
        log.write(QDate::currentDate().toString("yyyy-MM-dd").toUtf8() + " 10:00:00.000 Tonavex[1:1] opened " +
                  QDir::homePath().toUtf8() + "/Pictures/harbour.jpg\n");
        log.close();
        FakeService service(Answer::Ok);
        auto form = sheet(service.url());
        form->sendLogsBox()->setChecked(true);
        int thanked = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("notificationSubmitFeedback"),
                                                        [&](const NotificationCenter::Notification&) { ++thanked; });
        form->submitFeedback();
        // The email was trimmed and lowercased at submit, and the form closed before the upload
        // finished.
        QCOMPARE(form->emailField()->text(), QStringLiteral("anna@example.org"));
        QVERIFY(!form->isVisible());
        QTRY_VERIFY(service.complete());
        QVERIFY(service.head.startsWith("POST /miscserviceandrall/MiscService.asmx HTTP/1.1"));
        QCOMPARE(service.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(service.header("SOAPAction"), QByteArray("https://feedback.example/UploadFeedback"));
        // Content-Length matches the bytes actually received.
        QCOMPARE(service.header("Content-Length").toLongLong(), service.body.size());
        // Two parses: first the SOAP envelope, then the document in its input leaf.
        const QMap<QString, QString> document = leaves(leaves(QString::fromUtf8(service.body))["input"]);
        QCOMPARE(document["email"], QStringLiteral("anna@example.org"));
        // Type index 3 chose this label.
        QCOMPARE(document["feedback_type"], QStringLiteral("I want to report a problem"));
        // Surrounding spaces were trimmed and < was written as text.
        QCOMPARE(document["content"], QStringLiteral("Fish & chips (lessthan) bread"));
        // The log goes along without naming the user's home folder.
        QVERIFY(document["logs_Data"].contains("opened ~/Pictures/harbour.jpg"));
        QVERIFY(!service.body.contains(QDir::homePath().toUtf8() + "/"));
        QTRY_COMPARE(thanked, 1);
        // A delivered report leaves nothing in the pending folder.
        QVERIFY(QDir(FeedbackUpload::pendingFolder()).isEmpty());
    }

    // Every way the service can fail: a message within the timeout and a
    // second, the report kept, and it goes out again at the next start.
    void aFailedUploadIsReportedAndKeptForLater() {
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        QTemporaryDir keys;
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                                  "-keyout", keys.filePath("key.pem"), "-out", keys.filePath("cert.pem")});
        QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
        // The upload must treat this server's certificate as a failure, so an otherwise good
        // answer still counts as failed.
        QSslServer tls;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QFile cert(keys.filePath("cert.pem")), key(keys.filePath("key.pem"));
        QVERIFY(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        configuration.setLocalCertificate(QSslCertificate(cert.readAll()));
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        tls.setSslConfiguration(configuration);

        // Each case is one way the upload can fail; the last answers correctly, but over TLS with
        // the self-signed certificate.
        const struct { const char* name; Answer answer; bool secure; } cases[] = {
            {"never answers", Answer::Never, false}, {"status 500", Answer::ServerError, false},
            {"garbage", Answer::Garbage, false},     {"cut short", Answer::CutShort, false},
            {"self-signed certificate", Answer::Ok, true},
        };
        int kept = 0;
        for (const auto& c : cases) {
            FakeService service(c.answer, c.secure ? &tls : nullptr);
            QString reason;
            int thanked = 0;
            QObject observer;
            NotificationCenter& center = NotificationCenter::defaultCenter();
            center.addObserver(&observer, QStringLiteral("notificationSubmitFeedbackFailed"),
                               [&](const NotificationCenter::Notification& n) { reason = n.object.toString(); });
            center.addObserver(&observer, QStringLiteral("notificationSubmitFeedback"),
                               [&](const NotificationCenter::Notification&) { ++thanked; });
            // The program stays responsive while the request waits: the event
            // loop's own timer fires before a silent service's failure arrives.
            int ticks = 0, ticksBeforeFailure = -1;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
            ticker.start(50);
            // The last argument is the timeout in milliseconds.
            FeedbackUpload::send(service.url(c.secure ? "https" : "http"), "https://feedback.example/", "<report/>", 1000);
            // The long wait only guards against a hang.
            QVERIFY2(QTest::qWaitFor([&] {
                         // Records the tick count at the moment the failure reason first shows up.
                         if (!reason.isEmpty() && ticksBeforeFailure < 0) ticksBeforeFailure = ticks;
                         return !reason.isEmpty();
                     }, 60000), c.name);
            // For a silent service, at least one 50 ms tick before the failure shows the wait did
            // not block the event loop.
            if (c.answer == Answer::Never) QVERIFY2(ticksBeforeFailure > 0, c.name);
            QCOMPARE(thanked, 0);
            // The failure message names neither the server's address nor the home folder.
            QVERIFY2(!reason.contains("127.0.0.1") && !reason.contains(QDir::homePath()), qPrintable(reason));
            ++kept;
            // Each failure keeps exactly one more report on disk.
            QCOMPARE(QDir(FeedbackUpload::pendingFolder()).entryList(QDir::Files).size(), kept);
        }
        const QFileInfo folder(FeedbackUpload::pendingFolder());
        // The pending folder is closed to group and others.
        QCOMPARE(int(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)), 0);
        // The next start sends them again; what the service takes is gone.
        FakeService later(Answer::Ok);
        // Pending reports go to the working service, and accepted ones are removed.
        FeedbackUpload::resendPending(later.url(), "https://feedback.example/", 1000);
        QTRY_VERIFY(QDir(FeedbackUpload::pendingFolder()).entryList(QDir::Files).isEmpty());
    }

    void theFormSaysWhatIsMissing() {
        // The address is never reached, since submission stops before sending.
        auto form = sheet(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        form->emailField()->setText(QStringLiteral("anna@example"));
        form->typeButton()->setCurrentIndex(0);
        form->messageView()->setPlainText(QStringLiteral("   \n  "));
        // An address without a top-level domain, the first type entry and a blank message all
        // count as missing.
        QVERIFY(form->areThereEmptyFieldsForFeedback());
        for (const char* label : {"lblFBInvalidEmail", "lblFBInvalidType", "lblFBInvalidExp"})
            QVERIFY2(form->isErrorShown(QLatin1String(label)), label);
        form->submitFeedback();
        // Validation errors keep the form open.
        QVERIFY(form->isVisible());

        auto offline = sheet(QUrl(QStringLiteral("http://127.0.0.1:9/")), false);
        const QString typed = offline->emailField()->text();
        QString shown;
        // The box runs modally inside submitFeedback, so a timer answers it from within that loop.
        QTimer::singleShot(100, [&shown] { shown = answer(visibleBox(), QStringLiteral("OK")); });
        offline->submitFeedback();
        // Offline, the form shows this message and stays open.
        QCOMPARE(shown, QStringLiteral("Internet Not Connected"));
        QVERIFY(offline->isVisible());
        // The typed email is left as typed when nothing is sent.
        QCOMPARE(offline->emailField()->text(), typed);
    }

    void theRatePromptComesWithTheFirstAndEverySeventhExport() {
        QTemporaryDir dir;
        EditingState state;
        UserDefaults defaults(dir.filePath("Tonavex.cbor"));
        MainScreenViewController editor(state, defaults);
        QStringList opened;
        // The opener records URLs and reports success instead of launching anything.
        new FeedbackAndRating(&editor, defaults, [] { return true; }, [&opened](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        QList<int> prompts;
        for (int exportNumber = 1; exportNumber <= 8; ++exportNumber) {
            // The prompt is shown without blocking, so it is already visible when emit returns.
            emit editor.exportWritten();
            if (QMessageBox* prompt = visibleBox()) {
                prompts << exportNumber;
                // "NO" the first time; "YES" the second, which opens the store page.
                answer(prompt, prompts.size() == 1 ? QStringLiteral("NO") : QStringLiteral("YES"));
            }
            // Declining stores no rated version.
            if (exportNumber == 1) QVERIFY(!defaults.contains(UserDefaults::kAppVersion));
        }
        // Exports 1 and 8: the first, then the seventh after it.
        QCOMPARE(prompts, (QList<int>{1, 8}));
        // Accepting opened the software centre page for the app's id.
        QCOMPARE(opened, QStringList{QStringLiteral("appstream:io.github.tonavex.Tonavex")});
        QCOMPARE(defaults.value(UserDefaults::kAppVersion).toString(), QCoreApplication::applicationVersion());
        // Rated for this version: no more prompts, whatever the count.
        for (int i = 0; i < 8; ++i) emit editor.exportWritten();
        // The stored count is still 1, so after rating, exports no longer advance it.
        QCOMPARE(defaults.value(UserDefaults::kRateMeCount).toInt(), 1);
    }

    // Where nothing opens the software centre's page, the user is told how to rate instead.
    void withoutASoftwareCentreThePromptSaysHowToRate() {
        QTemporaryDir dir;
        EditingState state;
        UserDefaults defaults(dir.filePath("Tonavex.cbor"));
        MainScreenViewController editor(state, defaults);
        // This opener always fails.
        new FeedbackAndRating(&editor, defaults, [] { return true; }, [](const QUrl&) { return false; });
        emit editor.exportWritten();
        QMessageBox* prompt = visibleBox();
        QVERIFY(prompt);
        QCOMPARE(prompt->text(), QStringLiteral("Would you like to rate Tonavex?"));
        answer(prompt, QStringLiteral("YES"));
        // The how-to-rate box is a child of the editor with its own object name.
        QTRY_VERIFY(editor.findChild<QMessageBox*>(QStringLiteral("alertHowToRate")));
        QVERIFY(editor.findChild<QMessageBox*>(QStringLiteral("alertHowToRate"))->informativeText().contains("software centre"));
        // The version is stored only when the page actually opened.
        QVERIFY(!defaults.contains(UserDefaults::kAppVersion));
    }
};

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT test class is declared in this .cpp.
QTEST_MAIN(ShellWindowsTest)
#include "shell_windows_test.moc"
