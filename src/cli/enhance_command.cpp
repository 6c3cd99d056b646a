#include "enhance_command.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include <opencv2/core/utility.hpp>

#include "engine/hdr_step.h"
#include "enhance_job.h"
#include "model/built_in_presets.h"
#include "preset_catalogue.h"
#include "model/settings_json.h"

const char* const kEnhanceUsage =
    "  enhance IN... (-o OUT | --out-dir DIR) [--preset NAME | --settings FILE]\n"
    "          [--format png|jpeg|tiff|bmp|gif] [--quality 0.0..1.0] [-j N]\n"
    "      the HDR step and the adjustments at full size, as the editor exports:\n"
    "      orientation and metadata kept; without a preset or settings file the\n"
    "      editor's default settings; N photos at a time (default 1)\n";

namespace {

struct EnhanceOptions {
    std::vector<QString> inputs;
    QString output, outDir, preset, settingsFile, format;
    double quality = 0.9;
    int jobs = 1;
};

int usageError(const QString& message) {
    std::cerr << "tonavex-cli enhance: " << message.toStdString() << "\nusage:\n" << kEnhanceUsage;
    return 2;
}

std::optional<double> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == text.size() ? std::optional<double>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Parses the arguments after "enhance"; returns an error message or nothing.
std::optional<QString> parse(const std::vector<std::string>& args, EnhanceOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Names are text to the file layer: bytes that are not UTF-8 would
        // come back as other characters and name another file.
        if (QString::fromStdString(a).toStdString() != a)
            return QString::fromStdString(a) + QStringLiteral(": the name is not valid UTF-8; rename the file");
        const bool hasValue = i + 1 < args.size();
        const auto value = [&] { return QString::fromStdString(args[++i]); };
        if ((a == "-o" || a == "--out-dir" || a == "--preset" || a == "--settings" || a == "--format" ||
             a == "--quality" || a == "-j") && !hasValue)
            return QString::fromStdString(a + " needs a value");
        if (a == "-o") o.output = value();
        else if (a == "--out-dir") o.outDir = value();
        else if (a == "--preset") o.preset = value();
        else if (a == "--settings") o.settingsFile = value();
        else if (a == "--format") o.format = value();
        else if (a == "--quality") {
            const auto q = number(args[++i]);
            if (!q || *q < 0.0 || *q > 1.0) return QStringLiteral("--quality takes a number from 0.0 to 1.0");
            o.quality = *q;
        } else if (a == "-j") {
            const auto n = number(args[++i]);
            if (!n || *n < 1 || *n != int(*n)) return QStringLiteral("-j takes a whole number of 1 or more");
            o.jobs = int(*n);
        } else if (!a.empty() && a[0] == '-') {
            return QString::fromStdString("unknown option " + a);
        } else {
            o.inputs.push_back(QString::fromStdString(a));
        }
    }
    if (o.inputs.empty()) return QStringLiteral("no input file");
    if (o.output.isEmpty() == o.outDir.isEmpty()) return QStringLiteral("give either -o OUT or --out-dir DIR");
    if (!o.output.isEmpty() && o.inputs.size() > 1) return QStringLiteral("-o takes one input; use --out-dir for several");
    if (!o.preset.isEmpty() && !o.settingsFile.isEmpty()) return QStringLiteral("give --preset or --settings, not both");
    if (!o.format.isEmpty() && !formatNamed(o.format)) return QStringLiteral("unknown format ") + o.format;
    return std::nullopt;
}

std::shared_ptr<const HdrSettingObject> settingsFor(const EnhanceOptions& o, QString& error) {
    if (!o.settingsFile.isEmpty()) {
        QString problem;
        auto record = readSettingsFile(o.settingsFile, problem);
        if (!record) error = o.settingsFile + QStringLiteral(": ") + problem;
        return record;
    }
    if (o.preset.isEmpty()) return defaultHdrSetting();
    auto preset = PresetCatalogue::load().find(o.preset);
    if (!preset) error = QStringLiteral("no preset called \"%1\" (see tonavex-cli presets)").arg(o.preset);
    return preset;
}

// The job of one input, or the reason why there is none.
std::variant<EnhanceJob, QString> jobFor(const EnhanceOptions& o, const QString& input,
                                         std::shared_ptr<const HdrSettingObject> settings) {
    const QString target = o.output.isEmpty() ? QString() : o.output;
    const QString extension = !o.format.isEmpty() ? o.format
                              : !target.isEmpty() ? QFileInfo(target).suffix()
                                                  : QFileInfo(input).suffix();
    const std::optional<OutputFormat> format = formatNamed(extension);
    if (!format) return QStringLiteral("no format to write (give --format)");
    const QString output = !target.isEmpty() ? target
                           : QDir(o.outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') +
                                                     (o.format.isEmpty() ? QFileInfo(input).suffix() : format->extension));
    return EnhanceJob{input, output, *format, o.quality, std::move(settings)};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int runEnhanceCommand(const std::vector<std::string>& args) {
    EnhanceOptions o;
    if (const auto error = parse(args, o)) return usageError(*error);
    QString error;
    const auto settings = settingsFor(o, error);
    if (!settings) {
        std::cerr << "tonavex-cli: " << error.toStdString() << "\n";
        return 1;
    }
    if (!o.outDir.isEmpty() && !QDir().mkpath(o.outDir)) {
        std::cerr << "tonavex-cli: " << o.outDir.toStdString() << ": cannot create the folder\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int total = int(o.inputs.size());
    // Photos side by side keep the cores busy; steps within one photo then
    // run on one thread each instead of contending for the same cores.
    if (std::min(o.jobs, total) > 1) {
        cv::setNumThreads(1);
        slrmsr::prepareForParallelRuns();
    }
    std::atomic<int> next = 0, failed = 0, done = 0;
    std::mutex printing;
    const auto work = [&] {
        for (int i = next++; i < total; i = next++) {
            const auto began = std::chrono::steady_clock::now();
            const auto job = jobFor(o, o.inputs[size_t(i)], settings);
            const QString problem = std::holds_alternative<QString>(job) ? std::get<QString>(job)
                                                                          : runEnhanceJob(std::get<EnhanceJob>(job));
            const std::lock_guard lock(printing);
            const int k = ++done;
            if (problem.isEmpty()) {
                std::printf("[%d/%d] %s -> %s (%.1f s)\n", k, total, qPrintable(o.inputs[size_t(i)]),
                            qPrintable(std::get<EnhanceJob>(job).output), secondsSince(began));
            } else {
                ++failed;
                std::fprintf(stderr, "[%d/%d] tonavex-cli: %s: %s\n", k, total, qPrintable(o.inputs[size_t(i)]),
                             qPrintable(problem));
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (int w = 1; w < std::min(o.jobs, total); ++w) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    std::printf("%d %s: %d enhanced, %d failed, %.1f s\n", total, total == 1 ? "file" : "files", total - failed.load(),
                failed.load(), secondsSince(start));
    return failed > 0 ? 1 : 0;
}
