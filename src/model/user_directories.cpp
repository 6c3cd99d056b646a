/*
 * Finds the user's configuration, state and cache folders: each takes its XDG variable when that
 * names an absolute path, else a fixed folder under HOME, else none.
 */
#include "model/user_directories.h"

#include <QDir>

namespace {

std::optional<QString> absoluteVariable(const char* name) {
    const QString value = qEnvironmentVariable(name);
    // An empty or relative value counts as unset, so a path like "config" is never resolved
    // against the working directory. cleanPath removes repeated slashes and dot segments.
    if (value.isEmpty() || !QDir::isAbsolutePath(value)) return std::nullopt;
    return QDir::cleanPath(value);
}

std::optional<QString> baseFolder(const char* variable, const QString& underHome) {
    if (std::optional<QString> set = absoluteVariable(variable)) return set;
    // A HOME of "/" is refused as well, so no fallback can land in /.config at the file-system
    // root.
    if (std::optional<QString> home = absoluteVariable("HOME"); home && *home != QDir::rootPath())
        return *home + QLatin1Char('/') + underHome;
    return std::nullopt;
}

}  // namespace

std::optional<QString> userConfigHome() { return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }

std::optional<QString> userStateHome() { return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")); }

std::optional<QString> userCacheHome() { return baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache")); }

std::optional<QString> userHomeProblem() {
    // Only configuration and state are required; a missing cache folder is not reported here.
    if (userConfigHome() && userStateHome()) return std::nullopt;
    return QStringLiteral("HOME is not set (nor XDG_CONFIG_HOME and XDG_STATE_HOME): there is no place for the settings");
}
