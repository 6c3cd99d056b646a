#pragma once

#include <QString>
#include <optional>

// The user's base folders for configuration and state: $XDG_CONFIG_HOME and
// $XDG_STATE_HOME when they name absolute paths, else ~/.config and
// ~/.local/state under an absolute $HOME other than /. None when neither is known: a
// program started without a home (by a service, say) must not fall back to
// the file-system root.
std::optional<QString> userConfigHome();
std::optional<QString> userStateHome();

// Why a program cannot keep its per-user files, or none.
std::optional<QString> userHomeProblem();
