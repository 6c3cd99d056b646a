#include "model/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <optional>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

#include "imaging/file_checks.h"
#include "imaging/whole_file.h"
#include "model/user_directories.h"

namespace {

QString timestamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

// Room for a hundred presets with their thumbnails; a file larger than that is not ours.
constexpr qint64 kLargestStoreBytes = qint64(64) << 20;

// The store as it is on disk; nothing when there is none yet. Something that
// is not a regular file (a FIFO would block every start) is left alone.
std::optional<QByteArray> readStore(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    Result<QByteArray> bytes = readRegularFile(path, kLargestStoreBytes);
    if (!bytes) {
        qWarning().noquote() << "Settings file" << path << bytes.reason() << "- it is not read";
        return std::nullopt;
    }
    return *std::move(bytes);
}

bool saveWhole(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const Result<Done> written = writeWholeFile(path, bytes);
    if (!written) qWarning().noquote() << "Settings could not be written to" << path << "-" << written.reason();
    return bool(written);
}

}  // namespace

QString UserDefaults::standardPath(const QString& program) {
    const std::optional<QString> config = userConfigHome();
    return config ? *config + QStringLiteral("/Tonavex/") + program + QStringLiteral(".cbor") : QString();
}

UserDefaults::UserDefaults(QString path, Access access)
    : path_(std::move(path)), access_(path_.isEmpty() ? Access::ReadOnly : access) {
    const std::optional<QByteArray> bytes = readStore(path_);
    if (!bytes) return;
    QCborParserError error;
    const QCborValue stored = QCborValue::fromCbor(*bytes, &error);
    if (error.error == QCborError::NoError && stored.isMap()) {
        values_ = stored.toMap();
        return;
    }
    if (access_ == Access::ReadOnly) return;
    const QString aside = path_ + QStringLiteral(".damaged-") + timestamp();
    QFile::rename(path_, aside);
    qWarning().noquote() << "Settings file" << path_ << "could not be read; it was kept as" << aside
                         << "and the settings start afresh";
}

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    const QCborValue stored = QCborValue::fromVariant(value);
    return update(key, [&](const QCborValue&) { return stored; });
}

bool UserDefaults::remove(const QString& key) {
    return update(key, [](const QCborValue&) { return QCborValue(QCborSimpleType::Undefined); });
}

// Another program of the user's (a second window, the extension's host) may
// have written the file since it was read: every change starts from the file
// as it is now, under a lock, so that neither program's changes are lost.
bool UserDefaults::update(const QString& key, const std::function<QCborValue(const QCborValue&)>& change) {
    if (access_ == Access::ReadOnly) return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QLockFile lock(path_ + QStringLiteral(".lock"));
    // A lock is taken over only from a program that has ended: a living one
    // may just be slow on a loaded machine, and taking its lock loses a change.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(60000)) qWarning().noquote() << "Settings file" << path_ << "stayed locked; writing anyway";
    if (const std::optional<QByteArray> bytes = readStore(path_)) {
        const QCborValue stored = QCborValue::fromCbor(*bytes);
        if (stored.isMap()) values_ = stored.toMap();
    }
    const QCborValue changed = change(values_.value(key));
    if (changed.isUndefined())
        values_.remove(key);
    else
        values_.insert(key, changed);
    return write();
}

QString UserDefaults::keepAside(const QString& key, const QByteArray& bytes) const {
    if (access_ == Access::ReadOnly) return {};
    const QString aside = QFileInfo(path_).absolutePath() + QLatin1Char('/') + key + QStringLiteral(".damaged-") +
                          timestamp() + QStringLiteral(".cbor");
    const bool kept = saveWhole(aside, bytes);
    qWarning().noquote() << "The stored value" << key << "could not be decoded;"
                         << (kept ? QStringLiteral("it was kept as ") + aside : QStringLiteral("it could not be kept aside"));
    return kept ? aside : QString();
}

bool UserDefaults::write() const {
    if (access_ == Access::ReadOnly) return false;
    return saveWhole(path_, values_.toCborValue().toCbor());
}
