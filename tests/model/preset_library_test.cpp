/*
 * Exercises the preset library on a settings file in a temporary folder. Covered are the first
 * start creating the ten built-ins with thumbnails, reading them back, favourites and the
 * selection, name checks and the 100-preset limit, deletion, recovery from damaged stored lists or
 * files, import with renaming, and two processes saving at once. A renderer that counts its calls
 * and draws a flat card lets the tests tell stored thumbnails from newly drawn ones. Each library
 * sits on a UserDefaults opened on one path, and addPresetObjectsToArray runs before the lists are
 * read.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>

#include "model/built_in_presets.h"
#include "model/preset_archive.h"
#include "model/preset_library.h"
#include "support/temp_dir.h"

namespace {

// Thumbnails drawn as a flat card; counts how many were rendered.
struct Renderer {
    std::atomic<int> calls = 0;  // thumbnails are rendered side by side
    Image operator()(const HdrSettingObject&) {
        ++calls;
        return Image(cv::Mat(4, 6, CV_8UC4, cv::Scalar(1, 2, 3, 255)));
    }
};

class Library : public ::testing::Test {
protected:
    // Every UserDefaults in a test opens this same path, so a second one sees what the first
    // wrote.
    QString settingsPath() const { return QString::fromStdString(dir.file("Tonavex.cbor")); }
    PresetLibrary make(UserDefaults& defaults) {
        // The lambda forwards to the fixture's renderer, so one count spans every library made in
        // a test.
        return PresetLibrary(defaults, [this](const HdrSettingObject& p) { return renderer(p); });
    }
    std::shared_ptr<HdrSettingObject> named(const QString& title) {
        auto p = HdrSettingObject::init();
        p->setStrPresetTitle(title);
        return p;
    }
    QStringList titles(const PresetList& list) {
        QStringList t;
        for (const auto& p : list) t.append(p->strPresetTitle());
        return t;
    }

    TempDir dir;
    Renderer renderer;
};

TEST_F(Library, FirstStartCreatesTheTenWithThumbnailsAndASecondReadsThemBack) {
    UserDefaults defaults(settingsPath());
    PresetLibrary first = make(defaults);
    first.addPresetObjectsToArray();
    ASSERT_EQ(first.arrayCurrentModePresets().size(), 10u);
    EXPECT_EQ(first.arrayCurrentModePresets()[0]->strPresetTitle(), "Bright Day");
    EXPECT_EQ(first.arrayCurrentModePresets()[9]->strPresetTitle(), "Sunrise Glow");
    // The ten calls are one thumbnail per built-in, and the user-list key is not written until a
    // user preset exists.
    EXPECT_EQ(renderer.calls, 10);
    EXPECT_TRUE(defaults.contains(UserDefaults::kDefaultHdrPresets));
    EXPECT_FALSE(defaults.contains(UserDefaults::kUserPresets));
    // The favourite is written to the store, so the reopened library lists it first.
    first.setFavourite(4, true);  // "Detailed"

    UserDefaults reopened(settingsPath());
    PresetLibrary second = make(reopened);
    second.addPresetObjectsToArray();
    EXPECT_EQ(renderer.calls, 10) << "stored thumbnails are not rendered again";
    EXPECT_EQ(second.arrayCurrentModePresets()[0]->strPresetTitle(), "Detailed");
    EXPECT_TRUE(second.arrayCurrentModePresets()[0]->isFavouriteOn().boolValue());
    // Clearing marks the stored thumbnails, and the next load draws all ten again.
    second.clearThumnailPresetImagesFromUserDefaults();
    second.addPresetObjectsToArray();
    EXPECT_EQ(renderer.calls, 20) << "marked thumbnails are rendered from the new picture";
}

TEST_F(Library, FavouriteMovesToTheTopAndTheSelectionFollows) {
    UserDefaults defaults(settingsPath());
    PresetLibrary library = make(defaults);
    library.addPresetObjectsToArray();
    library.setSelectedPresetIndex(6);  // "Smooth"
    library.setFavourite(6, true);
    EXPECT_EQ(library.arrayCurrentModePresets()[0]->strPresetTitle(), "Smooth");
    // The selected preset moved from row 6 to row 0, and the index moved with it.
    EXPECT_EQ(library.selectedPresetIndex(), 0);
    library.setFavourite(8, true);  // "Sleepy forest" (row 8 after the move)
    // A later favourite goes after the earlier one and ahead of the rest, leaving the selection on
    // row 0.
    EXPECT_EQ(titles(library.arrayCurrentModePresets()).mid(0, 3), (QStringList{"Smooth", "Sleepy forest", "Bright Day"}));
    EXPECT_EQ(library.selectedPresetIndex(), 0);
    library.setSelectedPresetIndex(40);  // made in the other list: nothing to follow
    library.setFavourite(2, true);
    // An index past this list's rows is left as it is when favourites reorder the list.
    EXPECT_EQ(library.selectedPresetIndex(), 40);
}

TEST_F(Library, NamesAndTheLimit) {
    UserDefaults defaults(settingsPath());
    PresetLibrary library = make(defaults);
    library.addPresetObjectsToArray();
    // Blank names count as empty, and names made wholly of punctuation are refused; one letter
    // beside symbols is enough.
    const struct { QString name; std::optional<QString> problem; } cases[] = {
        {"   ", PresetLibrary::kEmptyName},
        {"", PresetLibrary::kEmptyName},
        {"****", PresetLibrary::kOnlySpecialCharacters},
        {"!~", PresetLibrary::kOnlySpecialCharacters},
        {"\"'()", PresetLibrary::kOnlySpecialCharacters},
        {"a!", std::nullopt},
        {"Bright Day", std::nullopt},  // built-in titles are not compared
    };
    for (const auto& c : cases) EXPECT_EQ(library.nameProblem(c.name), c.problem) << c.name.toStdString();
    library.addUserPreset(named("Bright Day"));
    // Once a user preset exists, the check compares names against user presets without regard to
    // case.
    EXPECT_EQ(library.nameProblem("bright day"), PresetLibrary::kSameName);
    // Adding a user preset switches the library to mode 1 and selects the new row.
    EXPECT_EQ(library.flag_current_Preset_Mode(), 1);
    EXPECT_EQ(library.selectedPresetIndex(), 0);
    // Rows 1 to 98 bring the user list to 99 presets.
    for (int i = 1; i < 99; ++i) library.addUserPreset(named(QStringLiteral("Mine %1").arg(i)));
    EXPECT_TRUE(library.canAddUserPreset()) << "99 presets: a 100th may be added";
    library.addUserPreset(named("Hundredth"));
    // The hundredth preset lands at row 99 and closes the list.
    EXPECT_EQ(library.selectedPresetIndex(), 99);
    EXPECT_FALSE(library.canAddUserPreset());
}

TEST_F(Library, DeleteClearsTheSelectionAndTheLastLeavesAnEmptyList) {
    UserDefaults defaults(settingsPath());
    PresetLibrary library = make(defaults);
    library.addPresetObjectsToArray();
    library.addUserPreset(named("One"));
    library.addUserPreset(named("Two"));
    library.deletePreset(0);
    EXPECT_EQ(titles(library.arrayCurrentModePresets()), QStringList{"Two"});
    // Deleting a row clears the selection instead of moving it to a neighbour.
    EXPECT_EQ(library.selectedPresetIndex(), -1);
    library.deletePreset(0);
    EXPECT_TRUE(library.arrayCurrentModePresets().empty());
    // Deleting the last user preset stores an empty archive rather than removing the key.
    EXPECT_TRUE(unarchivePresetList(defaults.bytes(UserDefaults::kUserPresets))->empty());
    // Back in mode 0 the built-ins are shown again, and a delete there leaves all ten.
    library.setFlag_current_Preset_Mode(0);
    library.addPresetObjectsToArray();
    library.deletePreset(0);  // built-in presets cannot be deleted
    EXPECT_EQ(library.arrayCurrentModePresets().size(), 10u);
}

TEST_F(Library, DamagedStoredListsAreKeptAsideAndRebuilt) {
    {
        UserDefaults defaults(settingsPath());
        PresetLibrary library = make(defaults);
        library.addPresetObjectsToArray();
        library.addUserPreset(named("Keep me"));
        const QByteArray users = defaults.bytes(UserDefaults::kUserPresets);
        // Half of the user archive, and a string in place of the built-in archive, are written
        // before the block ends the first store and library.
        defaults.setValue(UserDefaults::kUserPresets, users.left(users.size() / 2));
        defaults.setValue(UserDefaults::kDefaultHdrPresets, QStringLiteral("a string, not an archive"));
    }
    UserDefaults defaults(settingsPath());
    PresetLibrary library = make(defaults);
    // On load each unreadable list is copied aside to a file named after its key with a damaged
    // suffix. The built-ins are then rebuilt and the user list starts empty.
    library.addPresetObjectsToArray();
    EXPECT_EQ(library.arrayDeafultHdrPresets().size(), 10u);
    EXPECT_TRUE(library.arrayUserHdrPresets().empty());
    const QStringList kept = QDir(QString::fromStdString(dir.path())).entryList({"USER_PRESETS.damaged-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList({"DEAFULT_HDR_PRESETS.damaged-*"}).size(), 1);
}

TEST_F(Library, DamagedSettingsFileIsKeptAsideAndTheStoreStartsEmpty) {
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that do not parse as the store's map make it set the file aside and start with no
    // keys.
    file.write("\xff\x00garbage");
    file.close();
    UserDefaults defaults(settingsPath());
    EXPECT_FALSE(defaults.contains(UserDefaults::kDefaultHdrPresets));
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList({"Tonavex.cbor.damaged-*"}).size(), 1);
    PresetLibrary library = make(defaults);
    library.addPresetObjectsToArray();
    EXPECT_EQ(library.arrayCurrentModePresets().size(), 10u);
    // The library's first load writes the rebuilt built-ins back, so a fresh store on the same
    // path finds them.
    EXPECT_TRUE(UserDefaults(settingsPath()).contains(UserDefaults::kDefaultHdrPresets)) << "written through";
}

TEST(DefaultSetting, AllGroupsOnEngineChecksOff) {
    const auto s = defaultHdrSetting();
    // The default setting turns on every panel group except contrast and colour correction.
    EXPECT_TRUE(s->applyHDR().boolValue() && s->applySmartTone().boolValue() && s->applyImageRadiance().boolValue() &&
                s->applyColorMapping().boolValue() && s->applyColorFilter().boolValue() &&
                s->applyVignette().boolValue() && s->applyDenoise().boolValue());
    EXPECT_FALSE(s->applyContrastCorrection().boolValue() || s->applyColorCorrection().boolValue());
    EXPECT_EQ(s->HdrAmount().floatValue(), 15.0f);
}

TEST(BuiltInPresets, TableValues) {
    const PresetList presets = builtInPresets();
    const auto& bw = presets[2];
    EXPECT_EQ(bw->strPresetTitle(), "Basic B/W");
    EXPECT_EQ(bw->saturateAmmount().floatValue(), 0.0f);
    EXPECT_EQ(bw->vibranceAmmount().floatValue(), -100.0f);
    EXPECT_EQ(bw->vignetteAmount().floatValue(), 85.0f);
    const auto& forest = presets[8];
    EXPECT_FALSE(forest->applySmartTone().boolValue() || forest->applyImageRadiance().boolValue());
    EXPECT_EQ(forest->cyanColorAmmountSaturation().floatValue(), -100.0f);
    EXPECT_EQ(forest->redColorAmmountSaturation().floatValue(), 0.0f);
    // Integer division by 10 gives 1 only for a truncated HdrAmount from 10 to 19.
    for (int i : {6, 7, 9}) EXPECT_EQ(int(presets[size_t(i)]->HdrAmount().floatValue()) / 10, 1);
    EXPECT_EQ(presets[7]->glowAmmount().floatValue(), 12.0f);
    EXPECT_EQ(presets[9]->glowAmmount().floatValue(), 70.0f);
}

TEST_F(Library, ImportRenamesClashesAndStopsAtTheLimit) {
    UserDefaults defaults(settingsPath());
    PresetLibrary library = make(defaults);
    library.addPresetObjectsToArray();
    library.addUserPreset(named("Dusk"));
    PresetList incoming{named("dusk"), named("Dawn"), named("Dusk")};
    // An empty return means nothing was left out. Names clashing with existing user presets or
    // earlier imports, compared without case, get the next free number: "dusk" becomes "dusk (2)"
    // and the second "Dusk" becomes "Dusk (3)".
    EXPECT_TRUE(library.importUserPresets(incoming).isEmpty());
    EXPECT_EQ(titles(library.arrayUserHdrPresets()), (QStringList{"Dusk", "dusk (2)", "Dawn", "Dusk (3)"}));
    PresetList many;
    for (int i = 0; i < 100; ++i) many.push_back(named(QStringLiteral("Bulk %1").arg(i)));
    // With four user presets already stored, only 96 of the 100 fit, and the titles of the others
    // come back from "Bulk 96" on.
    const QStringList leftOut = library.importUserPresets(many);
    EXPECT_EQ(library.arrayUserHdrPresets().size(), 100u);
    EXPECT_EQ(leftOut.size(), 4);
    EXPECT_EQ(leftOut.front(), "Bulk 96");
}

}  // namespace

namespace {

// Two programs saving presets at the same time: the file parses at every
// moment, and in the end it holds every preset both added.
TEST(PresetLibrary, TwoProgramsSavingAtOnceLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("Tonavex.cbor");
    pid_t savers[2];
    const char* tags[2] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        // Each child replaces itself with the PRESET_SAVER helper, passing the file path and its
        // tag. The _exit(127) runs only if exec fails, so the child never continues into the test.
        savers[i] = ::fork();
        if (savers[i] == 0) {
            ::execl(PRESET_SAVER, "preset_saver", path.c_str(), tags[i], static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // While either child runs, the parent keeps reading the file. Every read that opens it must
    // parse as a map, and any stored user list must unarchive.
    int reads = 0, running = 2;
    while (running > 0) {
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QCborValue stored = QCborValue::fromCbor(file.readAll());
            ASSERT_TRUE(stored.isMap()) << "a torn settings file after " << reads << " reads";
            if (stored.toMap().contains(UserDefaults::kUserPresets)) {
                ASSERT_TRUE(unarchivePresetList(stored.toMap().value(UserDefaults::kUserPresets).toByteArray()));
            }
            ++reads;
        }
        int status = 0;
        // WNOHANG polls without blocking, and a reaped child's pid is set to zero so it is not
        // waited on again.
        for (pid_t& saver : savers)
            if (saver > 0 && ::waitpid(saver, &status, WNOHANG) == saver) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                saver = 0;
                --running;
            }
    }
    UserDefaults defaults(QString::fromStdString(path));
    const auto user = unarchivePresetList(defaults.bytes(UserDefaults::kUserPresets));
    ASSERT_TRUE(user);
    // The 100 presets, fifty per tag named tag-n, show that neither saver's additions were lost.
    ASSERT_EQ(user->size(), 100u);
    QStringList titles;
    for (const auto& p : *user) titles << p->strPresetTitle();
    for (const char* tag : tags)
        for (int n = 0; n < 50; ++n) EXPECT_TRUE(titles.contains(QStringLiteral("%1-%2").arg(tag).arg(n))) << tag << n;
}

}  // namespace
