#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs tonavex-cli with the given arguments (already shell-quoted), with its
// settings under the test's folder so that no real user's presets are read.
// Its temporary files go under the folder's "tmp", which a test can inspect.
inline CliRun cli(const TempDir& dir, const std::string& arguments, const std::string& prefix = {},
                  const std::string& program = TONAVEX_CLI) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    std::filesystem::create_directories(dir.file("tmp"));
    const std::string command = prefix + " env XDG_CONFIG_HOME='" + dir.file("config") + "' TMPDIR='" + dir.file("tmp") + "' '" +
                                program + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), readBytes(out), readBytes(err)};
}

inline std::string q(const std::string& s) { return "'" + s + "'"; }
