#pragma once

#include <QString>

// The program's private temporary directory: made (mode 0700) under the
// system's temporary path on first use and removed with everything in it
// when the program ends. Every named temporary file lives inside it. Folders
// that killed runs of the same user left behind go when the next run starts.
QString temporaryDirectory();
// Removes every private directory this process made (a plug-in that carries
// its own copy of this code makes its own), moving each aside first so that
// threads still at work cannot add to it while it is emptied. For the end of
// an interrupted run.
void removeTemporaryDirectoriesOfThisProcess();
