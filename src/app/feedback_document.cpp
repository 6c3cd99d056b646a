/*
 * Builds the feedback upload: an XML skeleton with a %@ marker in each leaf, escaped once, whose
 * markers are filled in order with values cleaned by xmlText and escaped for two parses, then
 * wrapped in a SOAP envelope. Parsing the envelope leaves the feedback document as the input
 * element's text, and parsing that gives back the cleaned values.
 */
#include "app/feedback_document.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace FeedbackDocument {

namespace {

using Replacements = std::array<std::pair<const char*, const char*>, 5>;

QString replaced(QString text, const Replacements& table) {
    for (const auto& [from, to] : table) text.replace(QLatin1String(from), QLatin1String(to));
    return text;
}

// The document with a marker in every leaf, in document order.
constexpr const char* kLeaves[][2] = {
    {"feedback", "appname"},        {"feedback", "email"},          {"feedback", "feedback_type"},
    {"feedback", "content"},        {"logs_info", "logs_Data"},     {"logs_info", "logs_Data_Scan"},
    {"sys_info", "os_version"},     {"sys_info", "proc_name"},      {"sys_info", "ram_info"},
    {"campaign_info", "affiliateid"}, {"campaign_info", "utm_campaign"}, {"campaign_info", "utm_content"},
    {"campaign_info", "utm_medium"}, {"campaign_info", "utm_source"}, {"campaign_info", "utm_term"},
    {"campaign_info", "x-at"},      {"campaign_info", "URL_BUYNOW"}, {"app_info", "app_ver"},
};

QString documentWithMarkers() {
    QString xml = QStringLiteral("<sf_feedback>");
    QString group;
    for (const auto& [parent, leaf] : kLeaves) {
        if (group != QLatin1String(parent)) {
            // A parent opens when it differs from the previous leaf's, so the leaves of one parent
            // must stay together: the four feedback leaves share one feedback element, which
            // closes when logs_info opens.
            if (!group.isEmpty()) xml += QStringLiteral("</%1>").arg(group);
            group = QLatin1String(parent);
            xml += QStringLiteral("<%1>").arg(group);
        }
        // %@ is not an arg placeholder, so it stays as the marker while %1 names the leaf twice.
        xml += QStringLiteral("<%1>%@</%1>").arg(QLatin1String(leaf));
    }
    return xml + QStringLiteral("</%1></sf_feedback>").arg(group);
}

}  // namespace

QString xmlText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (u == u'\r') {
            kept += QLatin1Char('\n');
            // CR and CRLF both become one LF, as an XML reader would make them: a, CR, LF, b gives
            // a, LF, b.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            continue;
        }
        // Drops what XML 1.0 cannot carry: the other controls below 0x20, lone surrogates, U+FFFE
        // and U+FFFF.
        if (c.isSurrogate() || (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) continue;
        kept += c;
    }
    return kept;
}

QString xmlSimpleEscapeString(QString text) {
    // '&' goes first, or the '&' of every later entity would be escaped again and '<' would end as
    // &amp;lt;.
    static constexpr Replacements table{{{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&#x27;"}, {">", "&gt;"}, {"<", "&lt;"}}};
    return replaced(std::move(text), table);
}

QString xmlSimpleEscapeStringNEW(QString text) {
    // After two parses each entity is back to its character: a&b becomes a&amp;amp;b, then
    // a&amp;b, then a&b; '<' never comes back.
    static constexpr Replacements table{
        {{"&", "&amp;amp;"}, {"\"", "&quot;"}, {"'", "&#x27;"}, {">", "&gt;"}, {"<", "(lessthan)"}}};
    // After the first parse "]]>" would stand bare in the document, which XML
    // forbids; escaped twice, its '>' reaches the reader of the document intact.
    return replaced(std::move(text), table).replace(QLatin1String("]]&gt;"), QLatin1String("]]&amp;gt;"));
}

bool validateEmail(const QString& address) {
    static const QRegularExpression pattern(QStringLiteral("^.+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2}[A-Za-z]*$"));
    return pattern.match(address).hasMatch();
}

QString getDateInFormatNEW(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("yyyyMMdd'T'HHmm"));
}

QString getDateStrInYYYYMMDDFormat(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString readLogsContent(const QString& logPath, const QDateTime& now) {
    QFile file(logPath);
    // A log that cannot be opened gives an empty extract.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList prefixes;
    // Today's date and the fifteen before it, each as a yyyy-MM-dd prefix.
    for (int back = 0; back < 16; ++back) prefixes << getDateStrInYYYYMMDDFormat(now.addSecs(-86400LL * back).date());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]")));
    QString extract;
    bool recent = false;
    for (const QString& line : lines) {
        // Once any line starts with a recent date, every later line is kept, whatever its date.
        recent = recent || std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& p) { return line.startsWith(p); });
        if (recent) extract += line + QLatin1Char('\n');
    }
    return extract;
}

QString inputText(const Fields& f) {
    // Every value a user or a file supplies is escaped twice: one that went in
    // as it is (an address with an ampersand) would break the request itself.
    const auto nested = [](const QString& value) { return xmlSimpleEscapeStringNEW(xmlText(value)); };
    // One value per marker in kLeaves order, eighteen in all; the seven empty ones are the
    // campaign leaves from affiliateid to x-at.
    const QString values[] = {
        f.appName,
        nested(f.email),
        nested(f.feedbackType),
        nested(f.content),
        nested(f.logs),
        nested(f.usageReport),
        f.osVersion, nested(f.processor), f.memory,
        {}, {}, {}, {}, {}, {}, {},
        f.buyNowUrl, f.appVersion,
    };
    const QString skeleton = xmlSimpleEscapeString(documentWithMarkers());
    QString text;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype marker = skeleton.indexOf(QLatin1String("%@"), from);
        // Copies the skeleton up to the next marker and the value in its place, then skips the
        // marker's two characters.
        text += skeleton.mid(from, marker - from) + value;
        from = marker + 2;
    }
    return text + skeleton.mid(from);
}

QString fileName(const QString& appName, const QDateTime& when, int number) {
    QString name = appName;
    name.remove(QLatin1Char(' '));
    // Spaces leave the name and only the number's last three digits remain: 1234 gives 234.
    return QStringLiteral("%1-Feedback %2 %3.xml").arg(name, getDateInFormatNEW(when)).arg(number % 1000);
}

QString soapEnvelope(const QString& serviceNamespace, const QString& input, const QString& fileName) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
               "<soap:Body><UploadFeedback xmlns=\"%1\"><input>%2</input><filename>%3</filename></UploadFeedback>"
               "</soap:Body></soap:Envelope>")
        .arg(xmlSimpleEscapeString(serviceNamespace), input, fileName);
}

}  // namespace FeedbackDocument
