#pragma once

#include <QString>

// The name filters of every panel that opens a photo: the types the program
// reads first, then all files (a photo may carry an odd suffix).
QString openPanelFilter();
