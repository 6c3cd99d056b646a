#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "support/temp_dir.h"

namespace {

// Sets environment variables for one test and puts them back after it.
class Environment {
public:
    void set(const char* name, const std::string& value) {
        remember(name);
        value.empty() ? ::unsetenv(name) : ::setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    void remember(const char* name) {
        const char* now = std::getenv(name);
        saved_.emplace_back(name, now ? std::optional<std::string>(now) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A socket at `path`: listening (a program that may be busy) or only bound (one that ended).
int unixSocket(const std::string& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (listening) ::listen(fd, 4);
    return fd;
}

TEST(SingleInstance, OneSocketPerSessionAndDisplay) {
    TempDir dir;
    Environment env;
    env.set("XDG_RUNTIME_DIR", dir.path());
    env.set("WAYLAND_DISPLAY", "");
    env.set("DISPLAY", ":1");
    const QString first = instanceSocketPath();
    EXPECT_EQ(first.toStdString(), dir.file("tonavex-_1.socket"));
    env.set("DISPLAY", ":2");
    EXPECT_NE(instanceSocketPath(), first) << "another display, another program";
    env.set("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(instanceSocketPath().toStdString(), dir.file("tonavex-wayland-0.socket"));
    TempDir otherSession;
    env.set("XDG_RUNTIME_DIR", otherSession.path());
    EXPECT_EQ(instanceSocketPath().toStdString(), otherSession.file("tonavex-wayland-0.socket"));
    // Without a runtime folder: one of the user's own that nobody else may enter.
    env.set("XDG_RUNTIME_DIR", "");
    env.set("TMPDIR", dir.path());
    const QString own = QFileInfo(instanceSocketPath()).path();
    struct stat info {};
    ASSERT_EQ(::stat(own.toLocal8Bit().constData(), &info), 0) << own.toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstance, OnlyASocketNobodyListensOnCountsAsNoProgram) {
    TempDir dir;
    const std::string busy = dir.file("busy.socket"), ended = dir.file("ended.socket");
    const int listening = unixSocket(busy, true), stale = unixSocket(ended, false);
    // A program busy with a photo has not accepted yet: the photo still reaches it.
    EXPECT_EQ(handToRunningInstance(QString::fromStdString(busy), "/photos/a.jpg"), HandOver::Delivered);
    EXPECT_EQ(handToRunningInstance(QString::fromStdString(ended), "/photos/a.jpg"), HandOver::NoProgram);
    EXPECT_EQ(handToRunningInstance(QString::fromStdString(dir.file("none.socket")), "/photos/a.jpg"), HandOver::NoProgram);
    ::close(listening);
    ::close(stale);
}

}  // namespace
