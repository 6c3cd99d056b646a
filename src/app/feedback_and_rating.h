#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

#include "model/user_defaults.h"

class MainScreenViewController;

// The editor's feedback and rating buttons, and the rate prompt that follows
// the user's exports.
class FeedbackAndRating : public QObject {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    FeedbackAndRating(MainScreenViewController* editor, UserDefaults& defaults, std::function<bool()> isInternetAvailable,
                      UrlOpener openUrl);

    // Opens the feedback sheet over the editor's window.
    void btnFeedbackTapped();
    // Counts an export; on the first and every seventh asks for a rating.
    void showAlertForRateApp();
    // Opens the store page; once it opened, this version asks no more.
    void btnRateMeTapped();

private:
    MainScreenViewController* editor_;
    UserDefaults& defaults_;
    std::function<bool()> isInternetAvailable_;
    UrlOpener openUrl_;
};
