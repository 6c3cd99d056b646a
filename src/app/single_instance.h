#pragma once

#include <QString>

// One program per user session. The socket lives in $XDG_RUNTIME_DIR (else
// in a private folder of the user's in the temporary directory) and is named
// after the session's display, so that programs on two displays, or in two
// sessions, never hand photos to each other.
QString instanceSocketPath();

// A start hands its photo (or nothing, to bring the program forward) to the
// program already running in this session. NoProgram: nothing listens, and a
// socket file left there by a program that ended may be removed.
enum class HandOver { Delivered, NoProgram, NotAnswering };
HandOver handToRunningInstance(const QString& socketPath, const QString& photo);
