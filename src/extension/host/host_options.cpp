/*
 * Turns the edit host's command line into HostOptions, or into a message saying what is wrong with
 * it. parseHostOptions first sorts the arguments into known options and paths. It then chooses the
 * mode from the paths and --in-place, fills in the output and the adjustment record's path, and
 * refuses an output equal to the photo outside in-place mode. defaultOutputFor and
 * adjustmentPathFor build names beside a file through fittedFileName, which may shorten them.
 * asksToAccept reads only the part of the arguments before --.
 */
#include "extension/host/host_options.h"

#include <QFileInfo>

#include "imaging/file_names.h"

std::variant<HostOptions, QString> parseHostOptions(const QStringList& arguments) {
    HostOptions options;
    QStringList paths;
    bool inPlace = false, optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // After --, or for any argument not starting with '-', the argument is a path even when it
        // looks like an option.
        if (optionsEnd || !a.startsWith(QLatin1Char('-'))) {
            paths << a;
            continue;
        }
        // Takes the next argument as the option's value and moves i past it, so the value is never
        // read as an option; false when the option is the last argument.
        const auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        if (a == QLatin1String("--")) {
            optionsEnd = true;
        } else if (a == QLatin1String("--output")) {
            if (!value(options.output)) return QStringLiteral("--output needs a file");
        } else if (a == QLatin1String("--adjustment")) {
            if (!value(options.adjustment)) return QStringLiteral("--adjustment needs a file");
        } else if (a == QLatin1String("--preset")) {
            if (!value(options.preset)) return QStringLiteral("--preset needs a name");
        } else if (a == QLatin1String("--accept")) {
            options.accept = true;
        } else if (a == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (a == QLatin1String("--overwrite")) {
            options.mayReplaceOutput = true;
        } else if (a == QLatin1String("--in-place")) {
            inPlace = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            paths << a;
        }
    }
    // One or two paths only: for example "a.jpg b.tif c.tif" is refused before any mode is chosen.
    if (paths.isEmpty() || paths.size() > 2) return QStringLiteral("name one photo (or IN and OUT)");
    options.photo = QFileInfo(paths[0]).absoluteFilePath();
    // --in-place needs exactly one path and no --output; it writes over the photo, so replacing
    // the output is allowed without --overwrite.
    if (inPlace) {
        if (paths.size() != 1 || !options.output.isEmpty()) return QStringLiteral("--in-place takes one photo and no --output");
        options.mode = HostOptions::Mode::InPlace;
        options.output = options.photo;
        options.mayReplaceOutput = true;
    } else if (paths.size() == 2) {
        if (!options.output.isEmpty()) return QStringLiteral("name the output once");
        options.mode = HostOptions::Mode::InOut;
        options.output = QFileInfo(paths[1]).absoluteFilePath();
    } else {
        // Without --output the result goes beside the photo; a note is kept when fittedFileName
        // cut the name so that it no longer starts with the photo's base name.
        if (options.output.isEmpty()) {
            options.output = defaultOutputFor(options.photo);
            if (!QFileInfo(options.output).fileName().startsWith(QFileInfo(options.photo).completeBaseName()))
                options.notes << QStringLiteral("the result's name is shortened to fit: %1").arg(QFileInfo(options.output).fileName());
        }
        // Only Edit mode gets a default record path; in the other modes adjustment stays as
        // --adjustment left it.
        if (options.adjustment.isEmpty()) options.adjustment = adjustmentPathFor(options.output);
    }
    // Catches IN and OUT naming the same path, and --output naming the photo.
    if (options.output == options.photo && options.mode != HostOptions::Mode::InPlace)
        return QStringLiteral("the output would replace the photo; use --in-place for that");
    return options;
}

bool asksToAccept(const QStringList& arguments) {
    // indexOf gives -1 without --, and mid(0, -1) then takes the whole list, so a failed parse can
    // still learn whether to ask the user anything.
    const qsizetype optionsEnd = arguments.indexOf(QStringLiteral("--"));
    return arguments.mid(0, optionsEnd).contains(QStringLiteral("--accept"));
}

QString defaultOutputFor(const QString& photo) {
    const QFileInfo info(photo);
    // For example /p/IMG.2.jpg gives /p/IMG.2_tonavex.tif when no shortening is needed:
    // completeBaseName keeps every dot but the last.
    return info.absolutePath() + QLatin1Char('/') + fittedFileName(info.completeBaseName(), QStringLiteral("_tonavex.tif")).name;
}

QString adjustmentPathFor(const QString& output) {
    const QFileInfo info(output);
    // For example /p/IMG_tonavex.tif gives /p/IMG_tonavex.adjustment.json when no shortening is
    // needed.
    return info.absolutePath() + QLatin1Char('/') + fittedFileName(info.completeBaseName(), QStringLiteral(".adjustment.json")).name;
}
