#pragma once

#include <QRect>

// The main window's frame on a screen whose visible area is `visible`: 70 %
// of it in each dimension but at least 1100 x 700, placed 15 % in.
QRect mainWindowFrame(QRect visible);
