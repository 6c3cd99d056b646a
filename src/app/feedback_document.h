#pragma once

#include <QDateTime>
#include <QString>

// The feedback report as the feedback service reads it: an XML document sent
// as escaped text inside a SOAP 1.1 request. Plain functions, no window.
namespace FeedbackDocument {

// The text as XML can carry it: characters XML 1.0 does not allow (control
// characters such as a terminal's escape codes in the log, lone surrogates)
// are left out, and line ends become line feeds as any XML reader makes them.
QString xmlText(const QString& text);

// Whole-string replacements, the ampersand first. The nested form escapes the
// ampersand twice (it survives two XML parses) and turns '<' into "(lessthan)";
// the '>' of "]]>" is escaped twice as well, for the document's own parse.
QString xmlSimpleEscapeString(QString text);
QString xmlSimpleEscapeStringNEW(QString text);

// A whole-string match of "^.+@([A-Za-z0-9-]+\.)+[A-Za-z]{2}[A-Za-z]*$".
bool validateEmail(const QString& address);
// "yyyyMMddTHHmm" in local time; the stamp of the report's file name.
QString getDateInFormatNEW(const QDateTime& when);
// "yyyy-MM-dd": the date every log line begins with.
QString getDateStrInYYYYMMDDFormat(const QDate& day);

// The log from its first line dated within the last 16 calendar days (today
// and the 15 before) to its end, every line followed by a line feed; empty
// when no line matches or the file cannot be read.
QString readLogsContent(const QString& logPath, const QDateTime& now = QDateTime::currentDateTime());

struct Fields {
    QString appName;
    QString email;         // validated: trimmed and lower-cased
    QString feedbackType;  // the chosen type's title
    QString content;       // trimmed
    QString logs;          // the log extract, or "LOGSNOTSELECTED"
    QString usageReport;   // or "SCAN_LOGSNOTSELECTED"
    QString osVersion;
    QString processor;
    QString memory;
    QString buyNowUrl;
    QString appVersion;
};

// The `input` text of the request: the document with its tags escaped once
// and the free-text values escaped twice, so that one parse gives back the
// document and a second parse gives back the values.
QString inputText(const Fields& fields);

// "<name without blanks>-Feedback <stamp> <number>.xml"; `number` is taken modulo 1000.
QString fileName(const QString& appName, const QDateTime& when, int number);

// The SOAP 1.1 envelope around `input` and `fileName`, both inserted as they are.
QString soapEnvelope(const QString& serviceNamespace, const QString& input, const QString& fileName);

}  // namespace FeedbackDocument
