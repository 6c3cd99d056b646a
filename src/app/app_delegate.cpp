/*
 * Launches the program: records the first launch, starts following network reachability, resends
 * pending feedback when online, then builds the main window controller and either sets it up or
 * opens a photo handed in. Reachability signals keep networkStatus_ and connectionRequired_
 * current, and the controller gets a callback that reads the status at each call.
 */
#include "app/app_delegate.h"

#include <QNetworkInformation>
#include <QTimer>
#include <QtDebug>

#include "app/feedback_upload.h"
#include "app/first_run.h"
#include "app/main_window_controller.h"
#include "app/network_status.h"
#include "app/service_addresses.h"

AppDelegate::AppDelegate(EditingState& state, UserDefaults& defaults) : state_(state), defaults_(defaults) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(const QString& photo) {
    markFirstLaunch(defaults_);
    registerReachability();
    // registerReachability has just run, so this is the monitor's first answer; without a backend
    // networkStatus_ keeps its starting value 1, which counts as online.
    if (isInternetAvailable()) {
        const ServiceAddresses addresses = ServiceAddresses::from(defaults_);
        FeedbackUpload::resendPending(addresses.feedbackService, addresses.feedbackNamespace);
    }
    state_.arraySelectedImagesToProcess.clear();
    myWindowController_ = std::make_unique<MainWindowController>(state_, defaults_, [this] { return isInternetAvailable(); });
    if (photo.isEmpty())
        myWindowController_->initSetup();
    else
        QTimer::singleShot(0, myWindowController_.get(), [this, photo] { myWindowController_->openFromOutside(photo); });
}

void AppDelegate::openFromOutside(const QString& photo) {
    // A photo arriving before launch has built the controller is dropped.
    if (myWindowController_) myWindowController_->openFromOutside(photo);
}

void AppDelegate::registerReachability() {
    // Without NetworkManager on the bus only the glib backend answers.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qInfo().noquote() << "Internet Available : YES (no reachability monitor)";
        return;
    }
    QNetworkInformation* monitor = QNetworkInformation::instance();
    connect(monitor, &QNetworkInformation::reachabilityChanged, this, &AppDelegate::updateInterfaceWithReachability);
    connect(monitor, &QNetworkInformation::transportMediumChanged, this, &AppDelegate::updateInterfaceWithReachability);
    connect(monitor, &QNetworkInformation::isBehindCaptivePortalChanged, this, &AppDelegate::updateInterfaceWithReachability);
    // The signals report changes only, so the current state is read once here.
    updateInterfaceWithReachability();
}

void AppDelegate::updateInterfaceWithReachability() {
    const QNetworkInformation* monitor = QNetworkInformation::instance();
    networkStatus_ = networkStatusFor(monitor->reachability(), monitor->transportMedium());
    // A captive portal wants a sign-in before anything gets through.
    connectionRequired_ = monitor->isBehindCaptivePortal();
    qInfo().noquote() << QStringLiteral("Internet Available : %1").arg(isInternetAvailable() ? "YES" : "NO");
}
