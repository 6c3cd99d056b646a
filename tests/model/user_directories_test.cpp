/*
 * Tests how the user's config and state folders are found from HOME, XDG_CONFIG_HOME and
 * XDG_STATE_HOME. Each variable is set for one table case and restored afterwards. A final test
 * checks that UserDefaults with no folder refuses to store a value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "model/user_defaults.h"
#include "model/user_directories.h"

namespace {

// Sets (or, with nullopt, unsets) one variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { was_ ? ::setenv(name_, was_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Kept as given, so the name must outlive the object; every caller here passes a literal.
    const char* name_;
    std::optional<std::string> was_;
};

using Value = std::optional<std::string>;

struct Case {
    const char* name;
    Value home, configHome, stateHome;
    // Expected folders; nullopt means none can be found.
    std::optional<QString> config, state;
};

// Without a home, nothing may fall back to the file-system root.
TEST(UserDirectories, ComeFromXdgVariablesThenHomeAndNeverFromTheRoot) {
    // A trailing slash is dropped, so "/cfg/" gives "/cfg", and an empty or relative XDG value
    // counts as unset. A home that is empty, relative or "/" gives no fallback.
    const Case cases[] = {
        {"home only", "/home/ann", std::nullopt, std::nullopt, "/home/ann/.config", "/home/ann/.local/state"},
        {"xdg wins", "/home/ann", "/cfg", "/st", "/cfg", "/st"},
        {"relative xdg is ignored", "/home/ann", "cfg", "", "/home/ann/.config", "/home/ann/.local/state"},
        {"no home, xdg set", std::nullopt, "/cfg/", "/st", "/cfg", "/st"},
        {"no home", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"empty home", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"home is the root", "/", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"relative home", "ann", std::nullopt, "/st", std::nullopt, "/st"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.configHome), state("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(userConfigHome(), c.config);
        EXPECT_EQ(userStateHome(), c.state);
        // A problem is reported exactly when either folder is missing.
        EXPECT_EQ(userHomeProblem().has_value(), !c.config || !c.state);
        EXPECT_EQ(UserDefaults::standardPath(QStringLiteral("P")), c.config ? *c.config + "/Tonavex/P.cbor" : QString());
    }
}

// A program that has no place for its settings still runs, and writes none.
TEST(UserDirectories, DefaultsWithoutAFolderKeepNoChange) {
    const ScopedVariable home("HOME", std::nullopt), config("XDG_CONFIG_HOME", std::nullopt);
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    // setValue reports false, and nothing is kept in memory either, as contains shows.
    EXPECT_FALSE(defaults.setValue(UserDefaults::kIsFirstTime, true));
    EXPECT_FALSE(defaults.contains(UserDefaults::kIsFirstTime));
}

}  // namespace
