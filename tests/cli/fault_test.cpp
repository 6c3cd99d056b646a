/*
 * Puts tonavex-cli and the UserDefaults settings file under faults: tiny pictures, a name that is
 * not UTF-8, symlinks planted in the temporary folder, a process killed mid-export, an unwritable
 * destination and a file system that has run out of room. Each test writes a fresh 400 by 600 JPEG
 * into its own TempDir, and Faults::enhance runs it through the Fiery Cinematic preset with cli().
 * FullDisk builds on Faults: it mounts a 2 MiB tmpfs, which needs root, skips the test when it
 * cannot, and unmounts only what it mounted. leftIn checks that runs leave nothing behind in a
 * folder.
 */
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_run.h"
#include "model/user_defaults.h"
#include "support/image_files.h"
#include "support/synthetic.h"

namespace fs = std::filesystem;

namespace {

// What a run leaves in its temporary folder: nothing, once it has ended.
std::vector<std::string> leftIn(const std::string& folder) {
    // A folder that does not exist counts as empty rather than as an error.
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::writeFile(photo, fixtures::jpegWithMetadata(fixtures::gradientWithShadow(400, 600), 6));
    }
    CliRun enhance(const std::string& in, const std::string& out, const std::string& prefix = {}) {
        return cli(dir, "enhance " + q(in) + " -o " + q(out) + " --preset 'Fiery Cinematic'", prefix);
    }
    TempDir dir;
    std::string photo = dir.file("photo.jpg");
};

TEST_F(Faults, OddButValidInputsGoThroughTheWholePipeline) {
    // One pixel, two pixels and a single row: edge sizes each step of the chain must accept and
    // preserve.
    const struct { const char* name; int rows, cols; } cases[] = {{"one.png", 1, 1}, {"two-by-one.png", 1, 2}, {"line.jpg", 1, 300}};
    for (const auto& c : cases) {
        const std::string in = dir.file(c.name), out = in + ".out.png";
        fixtures::writeFile(in, fixtures::encoded(fixtures::gradientWithShadow(c.rows, c.cols), fs::path(in).extension().string()));
        const CliRun r = enhance(in, out);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        const cv::Mat written = cv::imread(out, cv::IMREAD_UNCHANGED);
        EXPECT_EQ(written.cols, c.cols) << c.name;
        EXPECT_EQ(written.rows, c.rows) << c.name;
        // Checked after each case, so the first run that leaves a temporary file behind is the one
        // named.
        EXPECT_TRUE(leftIn(dir.file("tmp")).empty()) << c.name;
    }
}

TEST_F(Faults, ANameThatIsNotUtf8IsRefusedWithAReason) {
    // The name holds a byte that is not valid UTF-8, which the program must refuse as a usage
    // error, leaving the input untouched.
    const std::string in = dir.file("caf\xe9-latin1.jpg");
    fs::copy_file(photo, in);
    const CliRun r = enhance(in, dir.file("out.png"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out.png")));
    EXPECT_EQ(readBytes(in), readBytes(photo));
}

TEST_F(Faults, PlantedLinksAtTheStepsFileNamesAreNeverFollowed) {
    const std::string victim = dir.file("victim.txt");
    fixtures::writeFile(victim, "precious");
    fs::create_directories(dir.file("tmp"));
    // The names the test expects the steps to use in the temporary folder, each a symlink to the
    // victim; if any were followed, the victim's text would change.
    for (const char* name : {"InputForHDRAlgo_photo.jpg", "OutputtForHDRAlgo_photo.png", "InputCroppedImg_photo.png"})
        fs::create_symlink(victim, dir.file(std::string("tmp/") + name));
    ASSERT_EQ(enhance(photo, dir.file("out.jpg")).exitCode, 0);
    EXPECT_EQ(readBytes(victim), "precious");
}

// Times an ordinary export, then kills twenty more at random moments: the target must always hold
// the old bytes or the complete new ones.
TEST_F(Faults, AKilledExportLeavesTheOldOrTheNewFileAndItsLitterIsSweptNextTime) {
    const std::string out = dir.file("out.jpg"), reference = dir.file("reference.jpg");
    const std::string old = fixtures::encoded(fixtures::gradientWithShadow(20, 30), ".jpg");
    // The reference run's duration bounds the kill delay below: for a 500 ms run, the sleep is
    // drawn from 0 to 600 ms, so some kills land after the export has finished.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(enhance(photo, reference).exitCode, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string fresh = readBytes(reference);
    std::mt19937 random(20261213);
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 20; ++run) {
        fixtures::writeFile(out, old);
        // The child sets the same environment cli() would and silences stderr; _exit(127) ends it
        // if exec fails, so it never runs the rest of the test.
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
            ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
            ::freopen("/dev/null", "w", stderr);
            ::execl(TONAVEX_CLI, "tonavex-cli", "enhance", photo.c_str(), "-o", out.c_str(), "--preset", "Fiery Cinematic",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(useconds_t(std::uniform_int_distribution<long>(0, took.count() * 6 / 5)(random)));
        ::kill(child, SIGKILL);
        // Reaping the child before reading the file means the kill has taken effect first.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = readBytes(out);
        // A byte-for-byte match with either version rules out any partly written file.
        ASSERT_TRUE(now == old || now == fresh) << "run " << run << ": " << now.size() << " bytes";
        (now == old ? oldSeen : newSeen)++;
        // No sibling starting with "out.jpg." may be left in the folder after a kill.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().rfind("out.jpg.", 0), std::string::npos) << entry.path();
    }
    // Shows how the kills fell; neither count is asserted, since the timing is random.
    std::cout << "killed exports: " << oldSeen << " left the old file, " << newSeen << " the new one\n";
    // A later run must sweep up whatever the killed runs left in the temporary folder.
    ASSERT_EQ(enhance(photo, dir.file("after.jpg")).exitCode, 0);
    EXPECT_TRUE(leftIn(dir.file("tmp")).empty());
}

TEST_F(Faults, AReadOnlyDestinationIsReportedAndLeftAlone) {
    // Runs as root, so that setpriv can switch to the nobody user.
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root, to become another user";
    const std::string shared = dir.file("shared"), locked = shared + "/locked";
    fs::create_directories(locked);
    fs::copy_file(photo, shared + "/photo.jpg");
    // Every folder on the way must be enterable by others, and the photo readable by them, so that
    // the only failure left is writing into locked.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(shared, fs::perms::owner_all | fs::perms::others_all);
    fs::permissions(shared + "/photo.jpg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_directories(dir.file("tmp"));
    // The temporary and settings folders are open to all, so the other user can still use them.
    fs::permissions(dir.file("tmp"), fs::perms::all);
    fs::create_directories(dir.file("config"));
    fs::permissions(dir.file("config"), fs::perms::all);
    // The other user runs a copy: the build tree may sit in a folder only its owner can enter.
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups", program = dir.file("tonavex-cli");
    fs::copy_file(TONAVEX_CLI, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Skips the test when nobody cannot even run the copy, since then the result would say nothing
    // about the destination.
    if (std::system((asNobody + " test -x '" + program + "'").c_str()) != 0)
        GTEST_SKIP() << "another user cannot reach " << dir.path() << " (the temporary folder is private)";
    const CliRun r = cli(dir, "enhance " + q(shared + "/photo.jpg") + " -o " + q(locked + "/out.jpg") + " --preset 'Fiery Cinematic'",
                         asNobody, program);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("out.jpg"), std::string::npos) << r.err;
    // The failed export must leave not even a temporary file in the locked folder.
    EXPECT_TRUE(leftIn(locked).empty());
}

// A small file system of its own, filled up: needs root (mount), as in CI.
class FullDisk : public Faults {
protected:
    void SetUp() override {
        // The base SetUp runs first, so the photo exists whether or not the mount succeeds.
        Faults::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
        fs::create_directories(disk);
        if (::mount("tonavex-test", disk.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount tmpfs here";
        // TearDown unmounts only when this is set, so a skipped SetUp leaves nothing to undo.
        mounted = true;
    }
    void TearDown() override {
        if (mounted) ::umount(disk.c_str());
    }
    void fillUp(std::size_t leave) {
        const std::string filler = disk + "/filler";
        // Fills whatever space is free at this moment except for leave bytes: with 16 KiB left, an
        // export of the 400 by 600 photo is expected not to fit.
        fixtures::writeFile(filler, std::string(fs::space(disk).available - leave, 'x'));
    }
    std::string disk = dir.file("disk");
    bool mounted = false;
};

TEST_F(FullDisk, AnExportThatDoesNotFitKeepsTheEarlierFile) {
    const std::string out = disk + "/out.jpg", old = fixtures::encoded(fixtures::gradientWithShadow(20, 30), ".jpg");
    // The earlier file is written before filling up, so it already sits on the small file system.
    fixtures::writeFile(out, old);
    fillUp(16 * 1024);
    const CliRun r = enhance(photo, out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write " + out + ": it could not be written (No space left on device)"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(out), old);
    std::vector<std::string> left = leftIn(disk);
    std::sort(left.begin(), left.end());
    // Apart from the filler, only the untouched earlier file may remain; no temporary export is
    // left.
    EXPECT_EQ(left, (std::vector<std::string>{"filler", "out.jpg"}));
}

// The HDR step hands the engine its picture through a temporary file: a
// temporary folder with no room says so, rather than what the engine then misses.
TEST_F(FullDisk, ATemporaryFolderWithNoRoomIsTheReasonGiven) {
    // Pointing the temporary folder into the full mount makes the HDR step's input file the first
    // write to fail.
    fs::create_directory_symlink(disk, dir.file("tmp"));
    fillUp(8 * 1024);
    const CliRun r = enhance(photo, dir.file("out.jpg"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the HDR step's input could not be written ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // The error names the temporary file's failure, and no output is created.
    EXPECT_FALSE(fs::exists(dir.file("out.jpg")));
}

TEST_F(FullDisk, SettingsThatDoNotFitKeepTheEarlierOnes) {
    UserDefaults defaults(QString::fromStdString(disk + "/Tonavex.cbor"));
    // setValue reports through its return value whether the settings file was written.
    ASSERT_TRUE(defaults.setValue(QStringLiteral("small"), 1));
    const std::string before = readBytes(disk + "/Tonavex.cbor");
    fillUp(4 * 1024);
    // A 64 KiB value cannot fit into 4 KiB, so the write fails and the file must still hold the
    // earlier contents.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("large"), QByteArray(64 * 1024, 'x')));
    EXPECT_EQ(readBytes(disk + "/Tonavex.cbor"), before);
    // A fresh UserDefaults reads the file from disk, which proves the earlier value survived there
    // and not just in memory.
    EXPECT_EQ(UserDefaults(QString::fromStdString(disk + "/Tonavex.cbor")).value(QStringLiteral("small")).toInt(), 1);
}

}  // namespace
