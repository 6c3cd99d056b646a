/*
 * Keeps the first-launch flag: markFirstLaunch sets "yes" only when absent, and takeTipsTurn uses
 * it once, turning it to "no".
 */
#include "app/first_run.h"

void markFirstLaunch(UserDefaults& defaults) {
    if (!defaults.contains(UserDefaults::kIsFirstTime)) defaults.setValue(UserDefaults::kIsFirstTime, QStringLiteral("yes"));
}

bool takeTipsTurn(UserDefaults& defaults) {
    if (defaults.value(UserDefaults::kIsFirstTime).toString() != QLatin1String("yes")) return false;
    defaults.setValue(UserDefaults::kIsFirstTime, QStringLiteral("no"));
    return true;
}
