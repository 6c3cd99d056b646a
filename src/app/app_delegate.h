#pragma once

#include <QObject>
#include <memory>

#include "editor/editing_state.h"
#include "model/user_defaults.h"

class MainWindowController;

// The program's one delegate: the launch, the network's reachability, and
// the window controller.
class AppDelegate : public QObject {
public:
    AppDelegate(EditingState& state, UserDefaults& defaults);
    ~AppDelegate() override;

    // Starts the program with `photo` opened as if dropped on it, or the usual
    // way (tips on the first launch, the load-image window otherwise).
    void applicationDidFinishLaunching(const QString& photo);
    // A photo handed over by another start of the program.
    void openFromOutside(const QString& photo);

    int networkStatus() const { return networkStatus_; }
    bool isInternetAvailable() const { return networkStatus_ != 0; }
    bool isInternetAvailableUsingWiFi() const { return networkStatus_ == 1; }
    bool isInternetAvailableUsingDataProvider() const { return networkStatus_ == 2; }
    bool connectionRequired() const { return connectionRequired_; }
    MainWindowController* myWindowController() const { return myWindowController_.get(); }

private:
    void registerReachability();
    void updateInterfaceWithReachability();

    EditingState& state_;
    UserDefaults& defaults_;
    std::unique_ptr<MainWindowController> myWindowController_;
    int networkStatus_ = 1;
    bool connectionRequired_ = false;
};
