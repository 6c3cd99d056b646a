/*
 * Connects the editor's feedback, rate and export-written signals to the feedback sheet, the store
 * page and the rate prompt. The object is parented to the editor and lives as long as it. After an
 * export, RatePrompt first decides whether a prompt is considered at all, then countCall whether
 * this one shows; YES leads to btnRateMeTapped, which records an opened store page for the running
 * version.
 */
#include "app/feedback_and_rating.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/feedback_window_controller.h"
#include "app/rate_prompt.h"
#include "app/service_addresses.h"
#include "editor/main_screen_view_controller.h"

FeedbackAndRating::FeedbackAndRating(MainScreenViewController* editor, UserDefaults& defaults,
                                     std::function<bool()> isInternetAvailable, UrlOpener openUrl)
    : QObject(editor),
      editor_(editor),
      defaults_(defaults),
      isInternetAvailable_(std::move(isInternetAvailable)),
      openUrl_(std::move(openUrl)) {
    connect(editor, &MainScreenViewController::feedbackRequested, this, &FeedbackAndRating::btnFeedbackTapped);
    connect(editor, &MainScreenViewController::rateRequested, this, &FeedbackAndRating::btnRateMeTapped);
    // The lambda's context is this object, so the connection ends when it is destroyed.
    connect(editor, &MainScreenViewController::exportWritten, this, [this] {
        if (RatePrompt::isToBeConsidered(defaults_, QCoreApplication::applicationVersion())) showAlertForRateApp();
    });
}

void FeedbackAndRating::btnFeedbackTapped() {
    auto* sheet = new FeedbackWindowController(editor_->window(), ServiceAddresses::from(defaults_), isInternetAvailable_);
    // The sheet deletes itself when closed; nothing else holds it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void FeedbackAndRating::showAlertForRateApp() {
    // countCall decides, from the count it keeps, whether this call shows the prompt.
    if (!RatePrompt::countCall(defaults_)) return;
    editor_->stopTimerEvent();
    auto* prompt = new QMessageBox(QMessageBox::Question, QStringLiteral("Tonavex"),
                                   QStringLiteral("Would you like to rate Tonavex?"), QMessageBox::NoButton, editor_->window());
    prompt->setObjectName(QStringLiteral("alertRateApp"));
    QPushButton* yes = prompt->addButton(QStringLiteral("YES"), QMessageBox::AcceptRole);
    prompt->addButton(QStringLiteral("NO"), QMessageBox::RejectRole);
    prompt->setDefaultButton(yes);
    prompt->setWindowModality(Qt::ApplicationModal);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // Only YES acts; NO just closes the prompt.
    connect(prompt, &QMessageBox::buttonClicked, this, [this, yes](QAbstractButton* chosen) {
        if (chosen == yes) btnRateMeTapped();
    });
    prompt->open();
}

void FeedbackAndRating::btnRateMeTapped() {
    // openUrl_ answers whether anything opened the page; only then is the version marked as done
    // with asking.
    if (openUrl_(ServiceAddresses::from(defaults_).storePage)) {
        RatePrompt::storePageOpened(defaults_, QCoreApplication::applicationVersion());
        return;
    }
    // Nothing here opens a software centre's page: say where ratings are given.
    auto* how = new QMessageBox(QMessageBox::Information, QStringLiteral("Rate Tonavex"),
                                QStringLiteral("No software centre opened Tonavex's page."), QMessageBox::Ok, editor_->window());
    how->setObjectName(QStringLiteral("alertHowToRate"));
    how->setInformativeText(QStringLiteral("Open your software centre (GNOME Software or KDE Discover, for example), look "
                                           "for Tonavex and give your rating or review on its page. Thank you!"));
    how->setAttribute(Qt::WA_DeleteOnClose);
    how->open();
}
