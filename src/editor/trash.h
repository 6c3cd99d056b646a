#pragma once

#include <QString>

// Whether a path lies in the user's freedesktop trash ($XDG_DATA_HOME/Trash).
bool isInUsersTrash(const QString& path);
