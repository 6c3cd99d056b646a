#pragma once

#include <functional>

class QMenuBar;

// The application's menus. Open, Close, Save and Tips post the notifications
// the windows observe; Help calls `showHelp`; Quit closes every window (each
// asks about unsaved changes first).
void buildMenuBar(QMenuBar* bar, std::function<void()> showHelp);
