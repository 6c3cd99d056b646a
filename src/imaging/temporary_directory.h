#pragma once

#include <QString>

// The program's private temporary directory: made (mode 0700) under the
// system's temporary path on first use and removed with everything in it
// when the program ends. Every named temporary file lives inside it. Folders
// that killed runs of the same user left behind go when the next run starts.
QString temporaryDirectory();
// The private directory if it was made, without making it; empty otherwise.
QString existingTemporaryDirectory();
