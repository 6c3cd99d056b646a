#pragma once

#include <QString>
#include <optional>

// The user's base folders for configuration, state and cache: $XDG_CONFIG_HOME,
// $XDG_STATE_HOME and $XDG_CACHE_HOME when they name absolute paths, else
// ~/.config, ~/.local/state and ~/.cache under an absolute $HOME other than /. None when neither is known: a
// program started without a home (by a service, say) must not fall back to
// the file-system root.
std::optional<QString> userConfigHome();
std::optional<QString> userStateHome();
std::optional<QString> userCacheHome();

// Why a program cannot keep its per-user files, or none.
std::optional<QString> userHomeProblem();
