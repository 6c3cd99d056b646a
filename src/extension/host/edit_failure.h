#pragma once

#include <QString>

class QWidget;

// The name of the message box that tells the user why an edit failed.
inline const QString kEditFailureName = QStringLiteral("editFailure");

// Says why an edit failed: on standard error, as "tonavex-edit: MESSAGE",
// and, when a user may be there to read it (no --accept), in a message box
// over `parent` that returns once dismissed. A photo manager that started the
// program keeps its standard error to itself: the box is what its user sees.
void reportEditFailure(const QString& message, bool userPresent, QWidget* parent = nullptr);
