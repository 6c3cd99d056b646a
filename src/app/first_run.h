#pragma once

#include "model/user_defaults.h"

// "isFirstTime": stored as "yes" at the first launch; the tips are shown once,
// when it holds exactly "yes", and it becomes "no" then.
void markFirstLaunch(UserDefaults& defaults);
bool takeTipsTurn(UserDefaults& defaults);
