#pragma once

#include <QPalette>

// The program's one look: dark panels with light text in every widget,
// scroll bar, tab, menu and dialog (message boxes included), readable in
// every state: enabled text at least 4.5:1 against what it stands on,
// disabled text at least 3:1.
QPalette darkPalette();
// Qt's own style with the dark palette, for the whole application; native
// file dialogs keep the system's theme.
void applyDarkTheme();
