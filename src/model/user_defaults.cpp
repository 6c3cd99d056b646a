#include "model/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include "imaging/whole_file.h"

namespace {

QString timestamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

bool saveWhole(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeWholeFile(path, bytes);
}

}  // namespace

QString UserDefaults::standardPath(const QString& program) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tonavex/") + program +
           QStringLiteral(".cbor");
}

UserDefaults::UserDefaults(QString path, Access access) : path_(std::move(path)), access_(access) {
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
    values_.insert(key, QCborValue::fromVariant(value));
    return write();
}

bool UserDefaults::remove(const QString& key) {
    values_.remove(key);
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
