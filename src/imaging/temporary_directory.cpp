#include "imaging/temporary_directory.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

class PrivateDirectory {
public:
    PrivateDirectory() {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tonavex-XXXXXX"));
        if (::mkdtemp(pattern.data())) path_ = QFile::decodeName(pattern);
    }
    ~PrivateDirectory() {
        if (!path_.isEmpty()) QDir(path_).removeRecursively();
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace

QString temporaryDirectory() {
    static const PrivateDirectory directory;
    return directory.path();
}
