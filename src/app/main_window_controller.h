#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "editor/editing_state.h"
#include "model/user_defaults.h"

class QTextBrowser;
class MainScreenViewController;

// The windows around the editor: the tips window on the first launch, the
// load-image window until a first photo is chosen, then the main window with
// the editor.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    MainWindowController(EditingState& state, UserDefaults& defaults, std::function<bool()> isInternetAvailable);
    ~MainWindowController() override;

    void initSetup();
    void showTipsScreen();
    // The tips asked for from the menu: over the main window while it is in front.
    void showTipsNotification();
    // The two operations the tips page can reach.
    void elementClicked();
    void FennowaylinkClicked();
    void setupAndShowLoadImageWindow();
    void btnLoadImageTapped();
    void loadImageWithPath(const QString& path);
    // A photo from outside (the command line, another start of the program);
    // an empty path only brings the program's window to the front.
    void openFromOutside(const QString& path);
    void setupAndShowMainScreen();
    // Installs the editor in the main window and gives the window the editor's title bar.
    void changeViewController();

    MainScreenViewController* editor() const { return editor_; }
    QWidget* loadImageWindow() const { return loadWindow_; }
    QDialog* tipsWindow() const { return tips_; }
    QMainWindow* mainWindow() const { return main_; }

private:
    EditingState& state_;
    UserDefaults& defaults_;
    QPointer<QMainWindow> main_;
    MainScreenViewController* editor_ = nullptr;
    QPointer<QWidget> loadWindow_;
    QPointer<QDialog> tips_;
    bool isImageLoadedOnce_ = false;
    bool isEditorInstalled_ = false;
    bool isTipsFromNotfication_ = false;
};
