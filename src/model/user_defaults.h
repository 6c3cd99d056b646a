#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <QVariant>
#include <functional>

// The per-user defaults of one program: a small keyed store in a CBOR file
// under the XDG config directory, written through at once and atomically on
// every change. Binary values stay binary.
class UserDefaults {
public:
    static inline const QString kDefaultHdrPresets = QStringLiteral("DEAFULT_HDR_PRESETS");
    static inline const QString kUserPresets = QStringLiteral("USER_PRESETS");
    static inline const QString kIsFirstTime = QStringLiteral("isFirstTime");
    static inline const QString kRateMeCount = QStringLiteral("RATE_ME_COUNT");
    static inline const QString kAppVersion = QStringLiteral("appVersion");

    // `$XDG_CONFIG_HOME/Tonavex/<program>.cbor` (see userConfigHome()); empty
    // when the user has no configuration folder.
    static QString standardPath(const QString& program);

    enum class Access { ReadWrite, ReadOnly };

    // A file that cannot be read as defaults is kept aside next to it (and a
    // warning logged); the store then starts empty. A read-only store changes
    // no file: it only reads what is there. A store with an empty path has no
    // file at all: it starts empty and keeps no change.
    explicit UserDefaults(QString path, Access access = Access::ReadWrite);

    const QString& path() const { return path_; }
    bool contains(const QString& key) const { return values_.contains(key); }
    QVariant value(const QString& key) const { return values_.value(key).toVariant(); }
    // Empty unless the key holds bytes.
    QByteArray bytes(const QString& key) const { return values_.value(key).toByteArray(); }

    // All three write through, starting from the file as it is now (another
    // program may have changed it) under a lock; false when the file could
    // not be written. `change` gets the stored value (undefined when there is
    // none) and returns the new one (undefined removes the key).
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    bool update(const QString& key, const std::function<QCborValue(const QCborValue&)>& change);

    // Keeps a value that could not be decoded in a file next to the settings,
    // logs a warning naming it, and returns its path.
    QString keepAside(const QString& key, const QByteArray& bytes) const;

private:
    bool write() const;

    QString path_;
    Access access_;
    QCborMap values_;
};
