#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "imaging/result.h"

// Where a run writes, checked before any work: no output may be one of the
// inputs (compared as files: links, "..", hard links), and no two outputs one
// file (compared ignoring case, as on a memory card). With `unique`, an
// output whose name another output of the run took gets "-2", "-3"... before
// its suffix, and a line in `notes` says so; without it the run is refused.
struct PlannedOutput {
    QString path;
    bool isNew = false;  // nothing was there when the run was planned
};
struct OutputPlan {
    std::vector<PlannedOutput> outputs;
    QStringList notes;
};
Result<OutputPlan> planOutputs(const QStringList& inputs, const QStringList& outputs, bool unique);
