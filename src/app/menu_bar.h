#pragma once

#include <QList>
#include <functional>

class QAction;
class QMenuBar;

// The application's menus. Open, Close, Save and Tips post the notifications
// the windows observe; Help calls `showHelp`; Quit closes every window (each
// asks about unsaved changes first). Returns the two save entries, which start
// disabled: there is nothing to save before a photo is open.
QList<QAction*> buildMenuBar(QMenuBar* bar, std::function<void()> showHelp);
