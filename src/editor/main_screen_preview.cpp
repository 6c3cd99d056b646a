/*
 * Turns zoom, pan, layout mode, window resizes and divider moves into changes of viewport_, and
 * turns each change into a PreviewPicture that publishPicture hands to the canvas. Zoom handlers
 * set viewport_.zoom and re-lay out the frame with zoomPreviewsWithCurrentZoomFactor. They then
 * rebuild the working copy imgPreviewSizeScaled_ with scalePreviewToUpdatedSize and arm a debounce
 * timer. Once the visible part settles, startCrop crops it on a worker, saves it as a temporary
 * PNG and makes it the file to process; setUpPreviewForEnhancedImage later composes the result
 * with the unprocessed strip. Worker completions compare session_.generation() with the value
 * captured at start and drop results for a photo replaced since.
 */
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrent>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "editor/preview_geometry.h"
#include "imaging/file_names.h"
#include "imaging/temporary_directory.h"
#include "imaging/utils.h"
#include "widgets/preview_canvas.h"

namespace {

// Passed to PreviewGeometry::previewArea as the label bar's height when the preview area is
// derived from the canvas size.
constexpr double kLabelBarHeight = 24;

// A picture on screen at its own density: pixels per point.
QImage displayed(const Image& image) {
    QImage view = image.toQImage();
    // The ratio is pixel width over logical width: an image of 2000 pixels sized 1000 points gets
    // ratio 2 and is drawn 1000 points wide. A null image skips the division.
    if (!image.isNull()) view.setDevicePixelRatio(image.pixelSize().width() / image.size().width());
    return view;
}

}  // namespace

double MainScreenViewController::devicePixelRatioOfPreview() const { return canvas_->devicePixelRatioF(); }

QRect MainScreenViewController::previewAreaRect() const {
    // The area depends on the style as well as the canvas size, so a mode change alters it without
    // any resize.
    return PreviewGeometry::previewArea(canvas_->size(), 0, viewport_.style, kLabelBarHeight);
}

QSizeF MainScreenViewController::containerSize() const {
    const QRect area = previewAreaRect();
    // In Dual each pane is half the width less 1, in integer division. An area 801 wide gives 400
    // - 1 = 399, and the right pane starts at 401 (see dualContainer), leaving a 2-point gap.
    return viewport_.style == PreviewGeometry::Dual ? QSizeF(area.width() / 2 - 1, area.height()) : QSizeF(area.size());
}

PreviewGeometry::ZoomRange MainScreenViewController::zoomRange() const {
    // The range depends on the photo's pixel size, the pane size and the screen density, so it
    // moves with a resize, a mode change or a move to another screen.
    return PreviewGeometry::zoomRange(session_.original().pixelSize(), containerSize(), devicePixelRatioOfPreview());
}

QString MainScreenViewController::zoomText() const {
    // 1:1 appears only on exact equality with realPixels, which zoomChanged and zoomToRealPixels
    // assign directly. Any other zoom prints as a whole percent, 1.25 giving "125 %"; the
    // extension drops the "Zoom: " prefix.
    const QString value = viewport_.zoom == zoomRange().realPixels ? QStringLiteral("1:1")
                                                                  : QString::asprintf("%.0f %%", viewport_.zoom * 100.0);
    return isExtension() ? value : QStringLiteral("Zoom: ") + value;
}
bool MainScreenViewController::zoomInEnabled() const { return btnZoomIn_->isEnabled(); }
bool MainScreenViewController::zoomOutEnabled() const { return btnZoomOut_->isEnabled(); }

void MainScreenViewController::publishPicture() {
    PreviewPicture p;
    p.style = viewport_.style;
    p.area = previewAreaRect();
    const QSizeF c = containerSize();
    p.container = QRectF(QPointF(0, 0), c);
    p.dualContainer =
        QRectF(QPointF(p.area.width() / 2 + 1, 0), c);  // as large as the left one, which the frame is laid in
    p.unprocessed = displayed(imgPreviewSizeScaled_);
    p.imageFrame = viewport_.frame;
    // The enhanced image is left out while comparing_ is set, so the canvas then shows only the
    // unprocessed copy.
    if (!shownEnhanced_.isNull() && !comparing_) p.enhanced = displayed(shownEnhanced_);
    if (viewport_.style == PreviewGeometry::Split && !strip_.isNull()) p.strip = displayed(strip_);
    p.splitFrame = PreviewGeometry::splitFrame(viewport_.scaledSize, c);
    // A divider being dragged shows where it is; the 90 % cap applies when the view is laid out again.
    const float percent = viewport_.dividerPosition > 0 && viewport_.dividerPercent > 0 ? viewport_.dividerPercent : PreviewGeometry::dividerPercent(viewport_.dividerPercent);
    // Divider offset in points within the split frame: a frame 600 wide at 50 % puts it at 300.
    p.divider = p.splitFrame.width() * percent / 100;
    canvas_->setPicture(std::move(p));
}

// Re-lays out the frame for the current zoom and drops everything tied to the old part: the shown
// result, the cropped part (imgToBeFilter_ goes back to the whole original) and its region.
// imgPreviewSizeScaled_ keeps its old size, so callers that need it resized follow with
// scalePreviewToUpdatedSize.
void MainScreenViewController::zoomPreviewsWithCurrentZoomFactor(std::optional<QPointF> anchor) {
    if (session_.original().isNull() || inputBlocked()) return;
    // Makes setUpPreviewForEnhancedImage discard a result from a run started for the previous
    // layout.
    isPreviewSizeChangingBeforeCallingAlgo_ = true;
    forgetExactPicture();
    shownEnhanced_ = Image();
    imgToBeFilter_ = session_.original();
    partRegion_ = QRect();
    const QSizeF c = containerSize();
    // A zoom is a multiple of "fit", which a resize or another mode changes:
    // real pixels stay real pixels, any other zoom stays within the range.
    const PreviewGeometry::ZoomRange range = zoomRange();
    viewport_.zoom = showsRealPixels_ ? range.realPixels : range.clamped(viewport_.zoom);
    // Real pixels maps one photo pixel to one device pixel: 4000×3000 at ratio 2 is 2000×1500
    // points. Without an anchor, the container's centre stays put.
    viewport_.scaledSize = showsRealPixels_ ? QSizeF(session_.original().pixelSize()) / devicePixelRatioOfPreview()
                                            : PreviewGeometry::scaledImageSize(session_.original().size(), c, viewport_.zoom);
    viewport_.frame = PreviewGeometry::anchoredFrame(viewport_.frame, viewport_.scaledSize,
                                                     anchor.value_or(QPointF(c.width() / 2, c.height() / 2)), c,
                                                     devicePixelRatioOfPreview());
    publishPicture();
}

// The working copy is made at device pixels, so that the preview is as sharp
// as the screen, but never beyond the photo's own pixels: past 1:1 the
// screen enlarges them, and a 24 MP photo is never held at four times its size.
void MainScreenViewController::scalePreviewToUpdatedSize() {
    if (session_.original().isNull()) return;
    const QSizeF devicePixels = viewport_.scaledSize * devicePixelRatioOfPreview();
    Image source = session_.original();
    // At or past 1:1 the original is kept and only its logical size is set. Below that, the photo
    // is scaled to device pixels: 1000 points at ratio 2 asks a 6000-pixel-wide photo for 2000
    // pixels.
    imgPreviewSizeScaled_ = std::lround(devicePixels.width()) >= source.pixelSize().width()
                                ? source.withSize(viewport_.scaledSize)
                                : Utils::sharedUtils().scaleImage(source, devicePixels).withSize(viewport_.scaledSize);
    showZoom();
    publishPicture();
}

// The read-out, the buttons and the slider say what the zoom is.
void MainScreenViewController::showZoom() {
    const PreviewGeometry::ZoomRange range = zoomRange();
    txtZoomLevel_->setText(zoomText());
    btnZoomIn_->setEnabled(PreviewGeometry::canZoomIn(viewport_.zoom, range));
    btnZoomOut_->setEnabled(PreviewGeometry::canZoomOut(viewport_.zoom, range));
    const QSignalBlocker quiet(sliderZoom_);  // a narrower range must not zoom by itself
    // The slider works in hundredths of a zoom. The upper end is rounded up so the highest zoom
    // stays reachable (3.141 gives 315), while the lower end is truncated.
    sliderZoom_->setRange(int(range.lowest * 100), int(std::ceil(range.highest * 100)));
    sliderZoom_->setValue(int(std::lround(viewport_.zoom * 100)));
}

void MainScreenViewController::zoomChanged(float z, float debounce, std::optional<QPointF> anchor) {
    viewport_.zoom = z;
    // Exact comparison: only a zoom equal to realPixels keeps 1:1 through later resizes and mode
    // changes.
    showsRealPixels_ = z == zoomRange().realPixels;
    // The frame and scaled size must be set before the working copy is rescaled from them; the
    // debounce timer is armed last.
    zoomPreviewsWithCurrentZoomFactor(anchor);
    scalePreviewToUpdatedSize();
    startTimerEventWithInterval(debounce);
}

void MainScreenViewController::btnZoomInTapped() { stepZoom(true); }

void MainScreenViewController::btnZoomOutTapped() { stepZoom(false); }

void MainScreenViewController::stepZoom(bool in) {
    if (session_.original().isNull() || inputBlocked()) return;
    // zoomStep keeps the result inside the range, so at either end it returns the current zoom and
    // nothing is redone.
    const float z = PreviewGeometry::zoomStep(viewport_.zoom, in, zoomRange());
    if (z != viewport_.zoom) zoomChanged(z, 0.5f);
}

void MainScreenViewController::sliderZoomAction(int value) {
    // Slider values are hundredths, so 100 asks for 1.0, the same zoom zoomToFit uses. The range
    // snaps the value before zoomTo.
    zoomTo(zoomRange().snapped(value / 100.0f));
}

void MainScreenViewController::zoomTo(float z) {
    // An unchanged zoom returns here, so a slider value that already matches does no work.
    if (session_.original().isNull() || inputBlocked() || z == viewport_.zoom) return;
    zoomChanged(z, 0.7f);
}

void MainScreenViewController::zoomToFit() { zoomTo(1.0f); }

void MainScreenViewController::zoomToRealPixels() { zoomTo(zoomRange().realPixels); }

// The point under the cursor stays where it is.
void MainScreenViewController::scrollWheel(double verticalDelta, QPointF areaPoint) {
    if (session_.original().isNull() || inputBlocked()) return;
    // A zero or positive delta zooms in and a negative one zooms out. The cursor changes even when
    // the zoom is already at a limit.
    const float z = PreviewGeometry::zoomStep(viewport_.zoom, !(verticalDelta < 0), zoomRange());
    canvas_->setCursor(Qt::OpenHandCursor);
    const bool rightHalf = viewport_.style == PreviewGeometry::Dual && areaPoint.x() > previewAreaRect().width() / 2.0;
    // In Dual, a point over the right pane is moved into that pane's coordinates: with an area 801
    // wide, x 500 becomes 500 - 401 = 99.
    const QPointF anchor = rightHalf ? areaPoint - QPointF(previewAreaRect().width() / 2 + 1, 0) : areaPoint;
    if (z != viewport_.zoom) zoomChanged(z, 0.7f, anchor);
}

void MainScreenViewController::btnSingleSplitDualModeTapped(int style) {
    // While a size change waits for its run, the tap is undone: the tapped button goes back to
    // checked only if it is the current style.
    if (isPreviewSizeChangingBeforeCallingAlgo_) {
        modeButtons_[style]->setChecked(style == viewport_.style);
        return;
    }
    for (int s = 0; s < 3; ++s) modeButtons_[s]->setChecked(s == style);
    if (style != viewport_.style) configurePreviewForSelectedStyle(style);
}

void MainScreenViewController::configurePreviewForSelectedStyle(int style) {
    if (!inputBlocked()) layOutPreviewInStyle(style);
}

void MainScreenViewController::layOutPreviewInStyle(int style) {
    if (session_.original().isNull()) return;
    qInfo().noquote() << "Preview Style Changed !!";
    txtZoomLevel_->setVisible(true);
    showZoom();
    // Only a switch into or out of Dual changes the pane size. Single and Split share one
    // geometry, so between them the existing result is just recomposed.
    const bool dualChanges = (style == PreviewGeometry::Dual) != (viewport_.style == PreviewGeometry::Dual);
    viewport_.style = style;
    if (!dualChanges) {
        setUpPreviewForEnhancedImage();
        return;
    }
    zoomPreviewsWithCurrentZoomFactor();
    scalePreviewToUpdatedSize();
    // The crop runs on the next event-loop turn, after the rescaled working copy is in place.
    QTimer::singleShot(0, this, [this] { cropVisiblePartofImageAndProcess(); });
}

void MainScreenViewController::configureMainVerticalSplitView() {
    // Normalizes the stored percent through PreviewGeometry::dividerPercent, the same function
    // publishPicture uses when no drag position is set, then redraws.
    viewport_.dividerPercent = PreviewGeometry::dividerPercent(viewport_.dividerPercent);
    publishPicture();
}

void MainScreenViewController::setSplitDividerPercent(float percent) {
    const QRectF split = PreviewGeometry::splitFrame(viewport_.scaledSize, containerSize());
    // Turns a percent into a position in the split frame: 25 % of a frame 600 wide is 150.
    splitViewPositionChanged(split.width() * percent / 100);
}

void MainScreenViewController::splitViewPositionChanged(double position) {
    if (viewport_.style == PreviewGeometry::Dual || position == viewport_.dividerPosition || inputBlocked()) return;
    const QRectF split = PreviewGeometry::splitFrame(viewport_.scaledSize, containerSize());
    // A frame no wider than two minimum panes leaves no room to move the divider.
    if (split.width() <= 2 * PreviewGeometry::kMinimumPaneWidth) return;
    position = std::clamp(position, PreviewGeometry::kMinimumPaneWidth, split.width() - PreviewGeometry::kMinimumPaneWidth);
    qInfo().noquote() << "splitViewPositionChanged !";
    viewport_.dividerPosition = position;
    // The percent is stored alongside the position: 150 in a frame 600 wide is 25 %.
    viewport_.dividerPercent = float(position * 100 / split.width());
    // The strip is recut from the unprocessed part only in Split, only when a result is shown, and
    // not during a live resize.
    if (viewport_.style == PreviewGeometry::Split && !shownEnhanced_.isNull() && !isResizingWindow_) {
        const double s = PreviewGeometry::stripWidth(containerSize().width(), shownEnhanced_.size().width(), position);
        strip_ = Utils::sharedUtils().cropImage(imgToBeFilter_, QRectF(0, 0, s, imgToBeFilter_.size().height()));
    }
    publishPicture();
}

void MainScreenViewController::cropVisiblePartofImageAndProcess() {
    canvas_->setAcceptDrops(false);
    // Without a selected photo nothing is scheduled; otherwise the scheduler decides when the crop
    // starts.
    if (state_.selectedImageFile) runs_.viewportSettled();
}

// The crop and the render that follows it are one run, so the picture shown
// always belongs to the viewport shown.
void MainScreenViewController::startCrop() {
    if (!state_.selectedImageFile) {
        runEnded();  // the photo went meanwhile: nothing to crop
        return;
    }
    qInfo().noquote() << "Cropping Visible Part Of Preview Image & Process !!";
    // Clears the old result so nothing rendered for the previous part is shown with the new one.
    imgFilteredOriginal_ = Image();
    const QRectF part = PreviewGeometry::visiblePart(viewport_.frame, containerSize());
    // The visible part is in working-copy coordinates. photoRegion maps it to a pixel rectangle of
    // the original, which is kept as partRegion_ when the crop lands.
    const QRect region =
        PreviewGeometry::photoRegion(part, imgPreviewSizeScaled_.size(), session_.original().pixelSize());
    const QString name = QStringLiteral("InputCroppedImg_") + QFileInfo(state_.selectedImageFile->fileName).completeBaseName();
    const QString path = temporaryDirectory() + QLatin1Char('/') + fittedFileName(name, QStringLiteral(".png")).name;
    // Drops the handler of any earlier crop, so only this crop's completion acts; photo holds the
    // generation at start for the check on completion.
    crop_.disconnect(this);
    connect(&crop_, &QFutureWatcher<Image>::finished, this, [this, path, region, photo = session_.generation()] {
        cropping_ = false;
        if (photo == session_.generation()) {
            imgToBeFilter_ = crop_.result();
            partRegion_ = region;
            state_.selectedImageFileToProccessing = PhotoFile::initWithFileUrl(path);
            seletedPhotoToBeFilteredIsChanged();
            configureMainVerticalSplitView();
        } else {
            QFile::remove(path);  // a part of the photo replaced meanwhile
        }
        if (!isRunningAlgorithm_) runEnded();  // the crop gave nothing to render
    });
    cropping_ = true;
    // The worker gets its own Image object, the part and the path by value, and reads no member of
    // this object.
    crop_.setFuture(QtConcurrent::run([copy = imgPreviewSizeScaled_, part, path] {
        const Image visible = Utils::sharedUtils().cropImage(copy, part);
        // The run that follows reads this file and says why when it cannot.
        (void)Utils::sharedUtils().saveImageInSelectedFormat(4, path, Utils::sharedUtils().getCgiImageRef(visible));
        return visible;
    }));
}

void MainScreenViewController::setUpPreviewForEnhancedImage() {
    // A zoom or resize since the run started leaves its result showing another part: the new part's run shows it.
    const Image enhanced = isPreviewSizeChangingBeforeCallingAlgo_ ? Image() : imgFilteredOriginal_;
    const Image unprocessed = imgToBeFilter_;
    const double cw = containerSize().width();
    // The pane width and the divider position in points are read here on the GUI thread and passed
    // by value to the worker.
    const double d = PreviewGeometry::splitFrame(viewport_.scaledSize, containerSize()).width() *
                     PreviewGeometry::dividerPercent(viewport_.dividerPercent) / 100;
    composition_.disconnect(this);
    connect(&composition_, &QFutureWatcher<Image>::finished, this,
            [this, enhanced, unprocessed, photo = session_.generation()] {
                composing_ = false;
                if (photo == session_.generation()) {
                    // The result has the visible part's pixels; it is shown at that part's size.
                    shownEnhanced_ = enhanced.pixelSize() == unprocessed.pixelSize()
                                         ? enhanced.withSize(unprocessed.size())
                                         : enhanced;
                    strip_ = composition_.result();
                    publishPicture();
                }
                // Runs whether or not the photo changed, so the actions are re-enabled either way.
                enableActionsAfterPreviewSetup();
            });
    composing_ = true;
    composition_.setFuture(QtConcurrent::run([=] {
        if (enhanced.isNull() || unprocessed.isNull()) return Image();
        // Strip width follows from the pane width, the result's logical width and the divider
        // position; without a result or an unprocessed part, the strip is empty.
        const double s = PreviewGeometry::stripWidth(cw, enhanced.size().width(), d);
        return Utils::sharedUtils().cropImage(unprocessed, QRectF(0, 0, s, unprocessed.size().height()));
    }));
}

// Panning waits for any run: the part it moves away from is the one being rendered.
void MainScreenViewController::mouseDown(QPointF point) {
    if (isRunningAlgorithm_ || runs_.isSettling()) return;
    // Nothing to pan unless the frame is zoomed in past the pane.
    if (!PreviewGeometry::isZoomedIn(viewport_.frame, containerSize())) return;
    // The drag origin is recorded even for a press outside the pane.
    lastDragLocation_ = point;
    if (!QRectF(QPointF(0, 0), containerSize()).contains(point)) return;
    qInfo().noquote() << "Mouse Down";
    // Both results are cleared so the unprocessed part shows while the user pans.
    holdExactPicture();
    isClickedImagePreview_ = true;
    imgFilteredOriginal_ = Image();
    shownEnhanced_ = Image();
    canvas_->setCursor(Qt::OpenHandCursor);
    publishPicture();
}

void MainScreenViewController::mouseDragged(QPointF point) {
    if (isRunningAlgorithm_ || !PreviewGeometry::isZoomedIn(viewport_.frame, containerSize())) return;
    if (!QRectF(QPointF(0, 0), containerSize()).contains(point)) return;
    qInfo().noquote() << "Mouse Dragged";
    // panned yields nothing when the frame cannot move that way. The origin is then kept, so the
    // offset keeps growing from the last point that moved.
    if (const auto moved = PreviewGeometry::panned(viewport_.frame, containerSize(), point - lastDragLocation_)) {
        viewport_.frame = *moved;
        forgetExactPicture();
        lastDragLocation_ = point;
        isDraggedImagePreview_ = isClickedImagePreview_ = true;
        imgFilteredOriginal_ = Image();
        shownEnhanced_ = Image();
        canvas_->setCursor(Qt::ClosedHandCursor);
        publishPicture();
    }
    // Any drag inside the pane re-arms the timer, whether the frame moved or not.
    startTimerEventWithInterval(0.5f);
}

void MainScreenViewController::mouseUp() {
    if (isRunningAlgorithm_) return;
    canvas_->unsetCursor();
    if (isDraggedImagePreview_) {
        qInfo().noquote() << "Mouse Up After Drag";
        isDraggedImagePreview_ = isClickedImagePreview_ = false;
        cropVisiblePartofImageAndProcess();  // no need to wait out the drag's quiet moment
    } else if (isClickedImagePreview_) {
        qInfo().noquote() << "Mouse Up";
        // A click without a drag restores the result kept in imgFilteredBeforeClickedPrvw_,
        // undoing the clear made in mouseDown.
        imgFilteredOriginal_ = imgFilteredBeforeClickedPrvw_;
        isClickedImagePreview_ = false;
        enableActionsInDeafultMode();
    }
}

void MainScreenViewController::windowDidResize() {
    if (isExtension()) qInfo().noquote() << "windowDidResize !!";
    // The bar spans the canvas top, 3 points high, and is placed by hand because it sits outside
    // the layout.
    progressBar_->setGeometry(0, 0, canvas_->width(), 3);
    if (session_.original().isNull()) {
        publishPicture();
        return;
    }
    isResizingWindow_ = true;
    runs_.viewportMoving(300);  // the crop waits for the resize to end, and for a run in progress
    if (inputBlocked()) {
        publishPicture();
        return;
    }
    isPreviewSizeChangingBeforeCallingAlgo_ = true;
    // Only re-lays out the frame; the working copy is rescaled once the resize ends.
    zoomPreviewsWithCurrentZoomFactor();
}

void MainScreenViewController::windowDidEndLiveResize() {
    if (isExtension()) qInfo().noquote() << "Window resized";
    if (session_.original().isNull()) return;
    if (!isExtension()) qInfo().noquote() << "Window resized !!";
    // Clearing the flag lets divider moves recut the strip again.
    isResizingWindow_ = false;
    isPreviewSizeChangingBeforeCallingAlgo_ = true;
    zoomPreviewsWithCurrentZoomFactor();  // the window may have changed during a run
    scalePreviewToUpdatedSize();
}
