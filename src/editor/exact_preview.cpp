#include "editor/exact_preview.h"

#include <QtConcurrent/QtConcurrent>
#include <QtDebug>

#include "imaging/hdr_of_image.h"
#include "imaging/render_enhanced.h"

ExactPreview::ExactPreview(QObject* parent) : QObject(parent) {
    thread_.setMaxThreadCount(1);
    connect(&worker_, &QFutureWatcher<Outcome>::finished, this, &ExactPreview::finished);
}

// A render under way holds the photo and its own pictures: it stops before they go.
ExactPreview::~ExactPreview() {
    stop_.request_stop();
    worker_.waitForFinished();
}

void ExactPreview::request(Request request) {
    stop_.request_stop();
    photo_ = request.photoGeneration;
    if (std::optional<Ticketed> job = queue_.offer({std::move(request), ++ticket_})) start(std::move(*job));
}

void ExactPreview::cancel() {
    ++ticket_;
    stop_.request_stop();
    queue_.forget();
}

void ExactPreview::forgetPhoto() {
    cancel();
    photo_ = 0;
    kept_.reset();
}

std::optional<Image> ExactPreview::hdrOf(quint64 generation, const slrmsr::HdrStepSwitches& step) const {
    if (!kept_ || kept_->generation != generation || !(kept_->step == step)) return std::nullopt;
    return kept_->hdr;
}

void ExactPreview::start(Ticketed job) {
    running_ = job.ticket;
    stop_ = std::stop_source();
    const slrmsr::HdrStepSwitches step = hdrStepOf(job.request.settings);
    const std::optional<Image> kept = hdrOf(job.request.photoGeneration, step);
    if (!kept) kept_.reset();  // one full-resolution result at a time, even while the next is made
    worker_.setFuture(
        QtConcurrent::run(&thread_, [request = std::move(job.request), kept, step, stop = stop_.get_token()] {
            Outcome outcome;
            try {
                if (!kept) {
                    const Result<Image> stepped = runHdrStep(request.photo, request.stepName, step, stop);
                    if (!stepped) {
                        outcome.picture = Failure{stepped.reason()};
                        return outcome;
                    }
                    outcome.computed = Kept{request.photoGeneration, step, *stepped};
                }
                const Image& whole = kept ? *kept : outcome.computed->hdr;
                outcome.picture = renderChainView(whole, request.settings, request.region, request.pixels, stop);
            } catch (const std::exception& error) {  // out of memory, say: the quick picture stays
                outcome.picture = Failure{QString::fromLocal8Bit(error.what())};
            }
            return outcome;
        }));
}

void ExactPreview::finished() {
    Outcome outcome = worker_.result();
    // A step that ran to its end serves the next requests for the photo, even when its render was stopped.
    if (outcome.computed && outcome.computed->generation == photo_) kept_ = std::move(outcome.computed);
    if (running_ == ticket_) {
        if (outcome.picture)
            emit rendered(*outcome.picture);
        else
            qWarning().noquote() << "The exact preview failed:" << outcome.picture.reason();
    }
    if (std::optional<Ticketed> next = queue_.done())
        start(std::move(*next));
    else
        emit idle();
}
