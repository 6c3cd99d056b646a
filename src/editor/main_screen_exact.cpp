#include "editor/main_screen_view_controller.h"
#include "imaging/render_enhanced.h"

// A preview run renders the visible part at screen size, which is not what
// the export renders there: the HDR step and the filters with radii in
// pixels look different at another scale. Once the run's picture is shown,
// the exact stage renders the part as the export does and shows that instead.

// The run's picture is the export's when its part is the whole photo at the
// photo's own pixels (8 bits deep: the export reads a deeper photo deeper).
bool MainScreenViewController::runGivesExportPixels() const {
    const Image& photo = session_.original();
    return partRegion_ == QRect(QPoint(0, 0), photo.pixelSize()) && imgToBeFilter_.pixelSize() == photo.pixelSize() &&
           photo.deepPixels().empty();
}

std::optional<Image> MainScreenViewController::wholeHdrAtPartPixels(const slrmsr::HdrStepSwitches& step) const {
    if (partRegion_.isEmpty() || imgToBeFilter_.pixelSize() != partRegion_.size()) return std::nullopt;
    return exact_.hdrOf(session_.generation(), step);
}

void MainScreenViewController::previewRunShown(bool exact) {
    exactStage_ = exact || !exactStageOn_ || runGivesExportPixels() ? ExactStage::None : ExactStage::Wanted;
}

// Asked for only once no run runs or waits: any of them would stop it at once.
void MainScreenViewController::requestExactPicture() {
    if (exactStage_ != ExactStage::Wanted || isRunningAlgorithm_ || !runs_.isIdle() || !state_.selectedImageFile)
        return;
    exactStage_ = ExactStage::Asked;
    exact_.request({session_.original(), session_.generation(), state_.selectedImageFile->fileName, session_.settings(),
                    partRegion_, imgToBeFilter_.pixelSize()});
}

void MainScreenViewController::showExactPicture(const Image& picture) {
    if (exactStage_ != ExactStage::Asked || picture.pixelSize() != imgToBeFilter_.pixelSize()) return;
    exactStage_ = ExactStage::Shown;
    imgFilteredOriginal_ = imgFilteredBeforeClickedPrvw_ = picture.withSize(imgToBeFilter_.size());
    shownEnhanced_ = imgFilteredOriginal_;
    displayHistogramForImage(imgFilteredOriginal_);
    publishPicture();
    emit exactPictureShown();
}

void MainScreenViewController::forgetExactPicture() {
    exact_.cancel();
    exactStage_ = ExactStage::None;
}

void MainScreenViewController::holdExactPicture() {
    exact_.cancel();
    if (exactStage_ == ExactStage::Asked) exactStage_ = ExactStage::Wanted;
}
