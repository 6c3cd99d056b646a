/*
 * Checks a run's output paths against its inputs and against each other before anything is
 * written, and gives the path each result will go to. The identities of all inputs are gathered
 * first. Each output in turn is refused if it is the same file as an input or exists as something
 * other than a regular file. It is then tested against the outputs already chosen and against the
 * inputs, and with `unique` numbered names are tried until one is free. A refusal returns at once,
 * so a run gets either every path or none.
 */
#include "imaging/output_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

#include "imaging/file_checks.h"
#include "imaging/file_names.h"

namespace {

// `folded` is passed on to sameAs: planOutputs sets it when comparing with other outputs and
// clears it for inputs.
bool takenBy(const FileIdentity& wanted, const std::vector<FileIdentity>& others, bool folded) {
    return std::any_of(others.begin(), others.end(), [&](const FileIdentity& o) { return wanted.sameAs(o, folded); });
}

// Anything at all at `path`, a dangling link included.
bool occupied(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// "p.jpg" → "p-2.jpg", the stem shortened when the name would not fit.
QString numbered(const QString& path, int n) {
    const QFileInfo info(path);
    // For "a.tar.gz" and n 2 the tail is "-2.gz" and the stem "a.tar", giving "a.tar-2.gz". A name
    // without a suffix gets just "-2", with no dot.
    const QString tail = QStringLiteral("-%1%2").arg(n).arg(info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return QDir(info.path()).filePath(fittedFileName(info.completeBaseName(), tail).name);
}

}  // namespace

Result<OutputPlan> planOutputs(const QStringList& inputs, const QStringList& outputs, bool unique) {
    std::vector<FileIdentity> read;
    for (const QString& input : inputs) read.push_back(fileIdentity(input));
    OutputPlan plan;
    std::vector<FileIdentity> written;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const FileIdentity identity = fileIdentity(outputs[i]);
        // An output that is the same file as any input is refused before any numbering is tried.
        for (qsizetype k = 0; k < inputs.size(); ++k)
            if (identity.sameAs(read[size_t(k)]))
                return Failure{QStringLiteral("%1 would be written over the input %2; nothing was done").arg(outputs[i], inputs[k])};
        // A missing output passes; an existing one must be a regular file, and notARegularFile's
        // text becomes the reason otherwise.
        if (const auto problem = QFileInfo::exists(outputs[i]) ? notARegularFile(outputs[i]) : std::nullopt)
            return Failure{QStringLiteral("%1 %2; nothing was done").arg(outputs[i], *problem)};
        // Free: no other output or input of the run, and a name made up here never takes the place of a file already there.
        const auto isFree = [&](const QString& candidate, const FileIdentity& id) {
            // The requested name may already exist, since it is overwritten; a generated name must
            // find nothing at all there.
            return !takenBy(id, written, true) && !takenBy(id, read, false) && (candidate == outputs[i] || !occupied(candidate));
        };
        QString path = outputs[i];
        FileIdentity chosen = identity;
        // The first alternative is "-2". The identity is recomputed for each candidate, because
        // the new name may itself clash.
        for (int n = 2; !isFree(path, chosen); ++n) {
            if (!unique) return Failure{QStringLiteral("two results would be written to %1; nothing was done").arg(outputs[i])};
            path = numbered(outputs[i], n);
            chosen = fileIdentity(path);
        }
        if (path != outputs[i])
            plan.notes << QStringLiteral("%1 is taken by another result of this run: written as %2").arg(outputs[i], QFileInfo(path).fileName());
        written.push_back(chosen);
        // isNew is judged for the chosen path, so for the requested name it tells whether an
        // existing file will be replaced.
        plan.outputs.push_back({path, !occupied(path)});
    }
    return plan;
}
