#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QRect>
#include <QThreadPool>
#include <optional>
#include <stop_token>

#include "editor/newest_only.h"
#include "engine/hdr_step.h"
#include "imaging/enhance_settings.h"
#include "imaging/image.h"
#include "imaging/result.h"

// The preview's second stage: the visible part rendered as the export renders
// it (the HDR step on the whole photo at full resolution, the chain over the
// part with the margin its filters read), then averaged down to the screen.
// One render runs at a time. A newer request or a cancel stops the one under
// way at its next stage, and it is never shown; a newer request replaces one
// waiting. The HDR step's full-resolution result is kept for the next
// requests, one picture per photo, while the HDR settings stay.
class ExactPreview : public QObject {
    Q_OBJECT
public:
    struct Request {
        Image photo;  // the opened photo at full resolution
        quint64 photoGeneration = 0;
        QString stepName;  // names the HDR step's temporary files
        EnhanceSettings settings;
        QRect region;  // the visible part, in photo pixels
        QSize pixels;  // its size on the screen
    };

    explicit ExactPreview(QObject* parent = nullptr);
    ~ExactPreview() override;

    void request(Request request);
    // Nothing asked for is wanted any more.
    void cancel();
    // The photo closed: its full-resolution result goes (and any render of it).
    void forgetPhoto();
    // No render runs or waits.
    bool isIdle() const { return !queue_.busy(); }
    // The full-resolution HDR result of photo `generation` for `step`, if it is kept.
    std::optional<Image> hdrOf(quint64 generation, const slrmsr::HdrStepSwitches& step) const;

signals:
    // The picture for the latest request, which nothing cancelled since.
    void rendered(const Image& picture);
    // The last render ended and none waits.
    void idle();

private:
    struct Kept {
        quint64 generation = 0;
        slrmsr::HdrStepSwitches step;
        Image hdr;
    };
    struct Outcome {
        std::optional<Kept> computed;  // the HDR step's result when this render ran the step
        Result<Image> picture = Failure{QString()};
    };
    // A request and the number it was given: only the latest number is shown.
    struct Ticketed {
        Request request;
        quint64 ticket = 0;
    };

    void start(Ticketed job);
    void finished();

    // A thread of its own: the preview runs' work never queues behind it.
    QThreadPool thread_;
    NewestOnly<Ticketed> queue_;
    QFutureWatcher<Outcome> worker_;
    std::stop_source stop_;
    quint64 ticket_ = 0;   // the latest request's, or past it after a cancel
    quint64 running_ = 0;  // the ticket of the render under way
    quint64 photo_ = 0;    // the photo of the latest request; 0 once it closed
    std::optional<Kept> kept_;
};
