#include "model/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

#include "imaging/whole_file.h"
#include "model/user_directories.h"

namespace {

QString timestamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

bool saveWhole(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeWholeFile(path, bytes);
}

}  // namespace

QString UserDefaults::standardPath(const QString& program) {
    const std::optional<QString> config = userConfigHome();
    return config ? *config + QStringLiteral("/Tonavex/") + program + QStringLiteral(".cbor") : QString();
}

UserDefaults::UserDefaults(QString path, Access access)
    : path_(std::move(path)), access_(path_.isEmpty() ? Access::ReadOnly : access) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    file.close();
    QCborParserError error;
    const QCborValue stored = QCborValue::fromCbor(bytes, &error);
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
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) qWarning().noquote() << "Settings file" << path_ << "stayed locked; writing anyway";
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        const QCborValue stored = QCborValue::fromCbor(file.readAll());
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
    const bool written = saveWhole(path_, values_.toCborValue().toCbor());
    if (!written) qWarning().noquote() << "Settings could not be written to" << path_;
    return written;
}
