#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// What `tonavex-edit` was asked to do.
struct HostOptions {
    enum class Mode {
        Edit,     // PHOTO: the result beside it as a TIFF, with the adjustment record
        InPlace,  // --in-place PHOTO: the result over PHOTO, in its format, with its metadata
        InOut,    // IN OUT: the result to OUT (in OUT's format), IN untouched
    };
    Mode mode = Mode::Edit;
    QString photo;
    QString output;
    QString adjustment;  // empty: no record
    bool accept = false;  // finish by itself once the first preview is in place
    bool verbose = false;  // the log's lines on standard error too
    QString preset;
    // The output may replace a file already there: --in-place, or --overwrite.
    bool mayReplaceOutput = false;
    QStringList notes;  // lines for the user about how the options were taken
};

inline const char* const kHostUsage =
    "usage: tonavex-edit PHOTO [--output FILE] [--adjustment FILE] [--overwrite] [--preset NAME] [--accept] [--verbose]\n"
    "       tonavex-edit --in-place PHOTO [--preset NAME] [--accept] [--verbose]\n"
    "       tonavex-edit IN OUT [--overwrite] [--preset NAME] [--accept] [--verbose]\n"
    "An existing output is replaced only after asking, or with --overwrite; -- ends the options.\n"
    "Nothing is printed but failures; the log ($XDG_STATE_HOME/Tonavex/Tonavex.log) keeps the rest,\n"
    "which --verbose prints as well.";

// The options, or what is wrong with them.
std::variant<HostOptions, QString> parseHostOptions(const QStringList& arguments);

// Whether the arguments, even ones that cannot be taken, ask to finish by
// itself: no user is there to answer a message then.
bool asksToAccept(const QStringList& arguments);

// "<dir>/<name>_tonavex.tif" beside the photo.
QString defaultOutputFor(const QString& photo);
// The record beside the output: "<output without .tif>.adjustment.json".
QString adjustmentPathFor(const QString& output);
