#pragma once

#include <QString>

#include "model/user_defaults.h"

// When the program asks for a rating: on the first export ever and then on
// every seventh, until the user has opened the store page for this version.
namespace RatePrompt {

// The version for which the store page was opened differs from `version`.
bool isToBeConsidered(const UserDefaults& defaults, const QString& version);
// Counts one call; true when this call shows the prompt.
bool countCall(UserDefaults& defaults);
// The store page was opened for `version`: no more prompts until it changes.
void storePageOpened(UserDefaults& defaults, const QString& version);

}  // namespace RatePrompt
