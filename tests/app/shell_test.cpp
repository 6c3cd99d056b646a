/*
 * Unit tests for the shell's pure helpers: the main window frame, log lines and paths, first-run
 * tips, the trash check, the feedback document and upload request, rate-prompt counting, service
 * addresses, network status and window dragging. Several tests set XDG environment variables that
 * stay set for the rest of the process.
 */
#include <gtest/gtest.h>

#include "model/log_file.h"
#include "app/window_geometry.h"

namespace {

TEST(MainWindow, SeventyPercentButAtLeast1100By700) {
    // The frame is 70% of the screen, at least 1100 by 700, placed 15% in from the top-left. A
    // 1280 by 800 screen gives 896 by 560, which is raised to the minimum, at 192, 120.
    EXPECT_EQ(mainWindowFrame(QRect(0, 0, 1280, 800)), QRect(192, 120, 1100, 700));
    // A 2560 by 1440 screen is large enough: 1792 by 1008 at 384, 216.
    EXPECT_EQ(mainWindowFrame(QRect(0, 0, 2560, 1440)), QRect(384, 216, 1792, 1008));
}

TEST(LogFile, DatedLinesUnderTheStateDirectory) {
    const QDateTime when(QDate(2026, 12, 13), QTime(3, 4, 5, 67));
    // Milliseconds are zero-padded to three digits, and the process and thread ids sit in brackets
    // after the app name.
    EXPECT_EQ(logLine(when, 42, 43, "Enhancing Done !!"), "2026-12-13 03:04:05.067 Tonavex[42:43] Enhancing Done !!");
    qputenv("XDG_STATE_HOME", "/tmp/state-for-test");
    EXPECT_EQ(logFilePath(), "/tmp/state-for-test/Tonavex/Tonavex.log");
    // A relative state directory is ignored, as the XDG base directory rules require, and the path
    // falls back to ~/.local/state.
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_TRUE(logFilePath().endsWith("/.local/state/Tonavex/Tonavex.log"));
}

}  // namespace

#include "app/first_run.h"
#include "editor/trash.h"
#include "support/temp_dir.h"

namespace {

TEST(FirstRun, TipsOnceAndOnlyForYes) {
    TempDir dir;
    UserDefaults defaults(QString::fromStdString(dir.file("Tonavex.cbor")));
    markFirstLaunch(defaults);
    EXPECT_EQ(defaults.value(UserDefaults::kIsFirstTime).toString(), "yes");
    // takeTipsTurn answers true only for "yes" and turns the value into "no" in the same call.
    EXPECT_TRUE(takeTipsTurn(defaults));
    EXPECT_EQ(defaults.value(UserDefaults::kIsFirstTime).toString(), "no");
    // A second mark does not reset an existing "no", so the tips come only once.
    markFirstLaunch(defaults);
    EXPECT_FALSE(takeTipsTurn(defaults));
    defaults.setValue(UserDefaults::kIsFirstTime, QStringLiteral("maybe"));
    // Any value other than "yes" counts as no.
    EXPECT_FALSE(takeTipsTurn(defaults));
}

TEST(Trash, TheUsersFreedesktopTrash) {
    TempDir dir;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path()));
    EXPECT_TRUE(isInUsersTrash(QString::fromStdString(dir.file("Trash/files/photo.jpg"))));
    // A sibling folder whose name only starts with Trash is outside, so the check is by folder,
    // not by string prefix.
    EXPECT_FALSE(isInUsersTrash(QString::fromStdString(dir.file("Trashy/photo.jpg"))));
    EXPECT_FALSE(isInUsersTrash("/home/someone/Pictures/photo.jpg"));
}

}  // namespace

#include <QFile>

#include "app/feedback_document.h"
#include "app/feedback_upload.h"
#include "app/network_status.h"
#include "app/rate_prompt.h"
#include "app/service_addresses.h"
#include "widgets/window_drag.h"
#include "xml_leaves.h"

namespace {

QMap<QString, QString> leaves(const QString& xml) {
    const XmlLeaves read = xmlLeaves(xml);
    // A parse error fails the test, but the values read so far are still returned.
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    return read.values;
}

void writeFile(const std::string& path, const std::string& text) {
    QFile file(QString::fromStdString(path));
    // An ASSERT in a helper aborts only the helper; the calling test goes on after recording the
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

FeedbackDocument::Fields someFields() {
    // The content carries all five XML special characters.
    return {"Tonavex", "anna@example.org", "General Feedback", "Fish & chips <3 \"quoted\" it's >", "LOGSNOTSELECTED",
            "SCAN_LOGSNOTSELECTED", "12.0", "Some CPU", "8.0 GB", "https://www.tonavex.app/Tonavex", "0.1.0"};
}

TEST(Feedback, EscapersReplaceTheAmpersandFirst) {
    // The ampersand goes first, so the entities written for the other characters are not escaped
    // again.
    EXPECT_EQ(FeedbackDocument::xmlSimpleEscapeString("a&b\"c'd>e<f"), "a&amp;b&quot;c&#x27;d&gt;e&lt;f");
    // The second escaper writes the ampersand as an escaped entity and the less-than sign as a
    // bracketed word. After two XML parses, the ampersand reads back as a single one.
    EXPECT_EQ(FeedbackDocument::xmlSimpleEscapeStringNEW("a&b\"c'd>e<f"), "a&amp;amp;b&quot;c&#x27;d&gt;e(lessthan)f");
}

TEST(Feedback, TheServiceReadsTheDocumentBackInTwoParses) {
    const QString envelope =
        FeedbackDocument::soapEnvelope("https://feedback.example/", FeedbackDocument::inputText(someFields()), "Tonavex-Feedback x 7.xml");
    // The envelope parses to leaves, and one of them, input, is itself a document that parses back
    // to the fields.
    const QMap<QString, QString> outer = leaves(envelope);
    EXPECT_EQ(outer["filename"], "Tonavex-Feedback x 7.xml");
    const QMap<QString, QString> document = leaves(outer["input"]);
    EXPECT_EQ(document["appname"], "Tonavex");
    EXPECT_EQ(document["email"], "anna@example.org");
    EXPECT_EQ(document["feedback_type"], "General Feedback");
    // Ampersands arrive intact, less-than signs as text; the rest is plain.
    EXPECT_EQ(document["content"], "Fish & chips (lessthan)3 \"quoted\" it's >");
    EXPECT_EQ(document["logs_Data"], "LOGSNOTSELECTED");
    EXPECT_EQ(document["URL_BUYNOW"], "https://www.tonavex.app/Tonavex");
    EXPECT_EQ(document["app_ver"], "0.1.0");
    // The inner document's order is fixed: app name first, an empty affiliate id in the campaign
    // block, app version last.
    EXPECT_TRUE(outer["input"].startsWith("<sf_feedback><feedback><appname>Tonavex</appname>"));
    EXPECT_TRUE(outer["input"].contains("<campaign_info><affiliateid></affiliateid>"));
    EXPECT_TRUE(outer["input"].endsWith("<app_info><app_ver>0.1.0</app_ver></app_info></sf_feedback>"));
}

TEST(Feedback, ValuesThatWouldBreakTheRequestAreMadeSafe) {
    FeedbackDocument::Fields fields = someFields();
    fields.email = "a&b<c@example.org";
    fields.logs = QString("2026-12-12 \x1b[31mred\x1b[0m\r\nnext\rlast") + QChar(0xD800) + "\x01";
    const QMap<QString, QString> outer = leaves(FeedbackDocument::soapEnvelope("ns", FeedbackDocument::inputText(fields), "f.xml"));
    const QMap<QString, QString> document = leaves(outer["input"]);
    // The email gets the same treatment as the content.
    EXPECT_EQ(document["email"], "a&b(lessthan)c@example.org");
    // The escape character is dropped but the printable rest of the colour codes stays. CRLF and
    // lone CR become LF, and the lone surrogate and the 0x01 control are dropped.
    EXPECT_EQ(document["logs_Data"], "2026-12-12 [31mred[0m\nnext\nlast");
    // Text containing ]]>, which ends an XML CDATA section, must still arrive unchanged.
    fields.content = "if (a[b[0]]> 1) & done";
    const QString input = leaves(FeedbackDocument::soapEnvelope("ns", FeedbackDocument::inputText(fields), "f.xml"))["input"];
    EXPECT_EQ(leaves(input)["content"], "if (a[b[0]]> 1) & done");
}

TEST(Feedback, EmailPattern) {
    const std::pair<const char*, bool> cases[] = {
        {"anna@example.org", true},   {"a.b+c@mail.example.co.uk", true}, {"anna@example", false},
        {"anna@example.o", false},    {"@example.org", false},            {"anna@exa mple.org", false},
        {"anna@example.org ", false}, {"anna@ex_ample.org", false},       {"anna@example.o1", false},
    };
    // From the cases: a domain needs a dot and an all-letter top level of at least two letters. An
    // empty local part, spaces (trailing ones too) and underscores in the domain fail; plus signs
    // and multi-part domains pass.
    for (const auto& [address, valid] : cases) EXPECT_EQ(FeedbackDocument::validateEmail(address), valid) << address;
}

TEST(Feedback, StampsAndFileName) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 59));
    // Seconds are dropped, not rounded: 05:06:59 gives 0506.
    EXPECT_EQ(FeedbackDocument::getDateInFormatNEW(when), "20260304T0506");
    EXPECT_EQ(FeedbackDocument::getDateStrInYYYYMMDDFormat(when.date()), "2026-03-04");
    // Spaces leave the app name, and the number 1234 contributes 234.
    EXPECT_EQ(FeedbackDocument::fileName("Tonavex Pro App", when, 1234), "TonavexProApp-Feedback 20260304T0506 234.xml");
}

TEST(Feedback, LogExtractStartsAtTheFirstLineOfTheLastSixteenDays) {
    TempDir dir;
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
    QString log;
    // A hundred filler lines, all dated more than fifteen days before now.
    for (int i = 0; i < 100; ++i) log += QStringLiteral("2026-11-%1 08:00:00.000 Tonavex[1:1] old %2\n").arg(1 + i % 27, 2, 10, QChar('0')).arg(i);
    log += "2026-12-12 09:00:00.000 Tonavex[1:1] yesterday\ncontinued without a date\n2026-11-01 back in time\n";
    const std::string path = dir.file("Tonavex.log");
    writeFile(path, log.toStdString());
    // The extract starts at the first line inside the window and keeps everything after it,
    // undated and older-dated lines included, then ends with a blank line.
    EXPECT_EQ(FeedbackDocument::readLogsContent(QString::fromStdString(path), now),
              "2026-12-12 09:00:00.000 Tonavex[1:1] yesterday\ncontinued without a date\n2026-11-01 back in time\n\n");
    // The oldest day that counts is fifteen days back; the sixteenth is out.
    writeFile(path, "2026-11-27 too old\n2026-11-28 first\n");
    // Sixteen days back is out; fifteen back starts the extract.
    EXPECT_EQ(FeedbackDocument::readLogsContent(QString::fromStdString(path), now), "2026-11-28 first\n\n");
    // A missing file gives an empty extract.
    EXPECT_EQ(FeedbackDocument::readLogsContent(QString::fromStdString(dir.file("absent.log")), now), "");
}

TEST(Feedback, ContentLengthCountsUtf8Bytes) {
    const QString envelope = FeedbackDocument::soapEnvelope("ns", "Grüße aus Köln – ✓", "f.xml");
    const QNetworkRequest request = FeedbackUpload::request(QUrl("https://feedback.example/"), "https://feedback.example/",
                                                            envelope.toUtf8().size());
    EXPECT_EQ(request.rawHeader("Content-Length").toLongLong(), envelope.toUtf8().size());
    // Non-ASCII text makes UTF-8 bytes outnumber UTF-16 units, so a length taken from
    // QString::size would be too small.
    EXPECT_GT(envelope.toUtf8().size(), envelope.size());
    // The endpoint path is appended to the service base, and the SOAP action is the namespace plus
    // UploadFeedback.
    EXPECT_EQ(request.url().toString(), "https://feedback.example/miscserviceandrall/MiscService.asmx");
    EXPECT_EQ(request.rawHeader("SOAPAction"), "https://feedback.example/UploadFeedback");
    EXPECT_EQ(request.header(QNetworkRequest::ContentTypeHeader).toString(), "text/xml; charset=utf-8");
}

TEST(Rating, PromptOnTheFirstCallAndEverySeventhAfter) {
    TempDir dir;
    UserDefaults defaults(QString::fromStdString(dir.file("Tonavex.cbor")));
    std::vector<int> shown;
    for (int call = 1; call <= 16; ++call)
        if (RatePrompt::countCall(defaults)) shown.push_back(call);
    // Prompts on the first call and then on every seventh: 1, 8, 15.
    EXPECT_EQ(shown, (std::vector<int>{1, 8, 15}));
    EXPECT_TRUE(RatePrompt::isToBeConsidered(defaults, "0.1.0"));
    RatePrompt::storePageOpened(defaults, "0.1.0");
    // Opening the store page for a version rules that version out, while a newer version is
    // considered again.
    EXPECT_FALSE(RatePrompt::isToBeConsidered(defaults, "0.1.0"));
    EXPECT_TRUE(RatePrompt::isToBeConsidered(defaults, "0.2.0"));
}

TEST(Shell, AddressesAreSettingsAndOnlySafeOnesCount) {
    TempDir dir;
    UserDefaults defaults(QString::fromStdString(dir.file("Tonavex.cbor")));
    // Without stored values, the built-in addresses apply.
    EXPECT_EQ(ServiceAddresses::from(defaults).supportPage.path(), "/support/");
    EXPECT_EQ(ServiceAddresses::from(defaults).feedbackService.scheme(), "https");
    // A stored feedback service is used only over https, or over http to the loopback address.
    // Plain http elsewhere, a file URL or unparsable text falls back to the built-in service.
    const std::pair<const char*, const char*> cases[] = {
        {"https://help.example.org/feedback", "https://help.example.org/feedback"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://help.example.org/", "https://feedback.tonavex.app/"},
        {"file:///etc/passwd", "https://feedback.tonavex.app/"},
        {"not an address", "https://feedback.tonavex.app/"},
    };
    for (const auto& [stored, used] : cases) {
        defaults.setValue(ServiceAddresses::kFeedbackServiceKey, QString(stored));
        EXPECT_EQ(ServiceAddresses::from(defaults).feedbackService.toString(), used) << stored;
    }
}

TEST(Shell, NetworkStatusAndWindowDragging) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // Disconnected and local-only reachability give 0; online over wifi or ethernet, and unknown
    // reachability, give 1; cellular gives 2.
    EXPECT_EQ(networkStatusFor(R::Disconnected, M::Unknown), 0);
    EXPECT_EQ(networkStatusFor(R::Local, M::WiFi), 0);
    EXPECT_EQ(networkStatusFor(R::Online, M::WiFi), 1);
    EXPECT_EQ(networkStatusFor(R::Online, M::Ethernet), 1);
    EXPECT_EQ(networkStatusFor(R::Online, M::Cellular), 2);
    EXPECT_EQ(networkStatusFor(R::Unknown, M::Unknown), 1);
    const QRect screen(0, 0, 1920, 1080);
    // Mouse 500,400 minus grab 100,30 gives 400,370.
    EXPECT_EQ(draggedWindowOrigin(QPoint(500, 400), QPoint(100, 30), screen), QPoint(400, 370));
    // At mouse y 10 the origin would be -20, so it is raised to the screen's top.
    EXPECT_EQ(draggedWindowOrigin(QPoint(500, 10), QPoint(100, 30), screen), QPoint(400, 0));
}

}  // namespace
