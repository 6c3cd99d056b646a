#pragma once

#include <QByteArray>
#include <QString>

// Why `bytes` is not one strict JSON text, or empty when it is. Beyond syntax
// this refuses an object that repeats a key: QJsonDocument keeps only the
// last of them, so a settings file saying two things would silently mean one.
QString strictJsonProblem(const QByteArray& bytes);
