#include <gtest/gtest.h>

#include "app/log_file.h"
#include "app/window_geometry.h"

namespace {

TEST(MainWindow, SeventyPercentButAtLeast1100By700) {
    EXPECT_EQ(mainWindowFrame(QRect(0, 0, 1280, 800)), QRect(192, 120, 1100, 700));
    EXPECT_EQ(mainWindowFrame(QRect(0, 0, 2560, 1440)), QRect(384, 216, 1792, 1008));
}

TEST(LogFile, DatedLinesUnderTheStateDirectory) {
    const QDateTime when(QDate(2026, 12, 13), QTime(3, 4, 5, 67));
    EXPECT_EQ(logLine(when, 42, 43, "Enhancing Done !!"), "2026-12-13 03:04:05.067 Tonavex[42:43] Enhancing Done !!");
    qputenv("XDG_STATE_HOME", "/tmp/state-for-test");
    EXPECT_EQ(logFilePath(), "/tmp/state-for-test/Tonavex/Tonavex.log");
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
    EXPECT_TRUE(takeTipsTurn(defaults));
    EXPECT_EQ(defaults.value(UserDefaults::kIsFirstTime).toString(), "no");
    markFirstLaunch(defaults);
    EXPECT_FALSE(takeTipsTurn(defaults));
    defaults.setValue(UserDefaults::kIsFirstTime, QStringLiteral("maybe"));
    EXPECT_FALSE(takeTipsTurn(defaults));
}

TEST(Trash, TheUsersFreedesktopTrash) {
    TempDir dir;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path()));
    EXPECT_TRUE(isInUsersTrash(QString::fromStdString(dir.file("Trash/files/photo.jpg"))));
    EXPECT_FALSE(isInUsersTrash(QString::fromStdString(dir.file("Trashy/photo.jpg"))));
    EXPECT_FALSE(isInUsersTrash("/home/someone/Pictures/photo.jpg"));
}

}  // namespace
