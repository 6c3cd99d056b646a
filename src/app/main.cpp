#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/log_file.h"
#include "app/menu_bar.h"
#include "app/window_geometry.h"
#include "editor/main_screen_view_controller.h"
#include "model/notification_center.h"
#include "model/user_defaults.h"

namespace {

// Addresses are settings (with these defaults), never fixed in code.
const QString kSupportPageKey = QStringLiteral("SupportPageURL");
const QString kSupportPageDefault = QStringLiteral("https://www.tonavex.app/support/");

// Closing asks the editor first: unsaved changes raise its question.
class EditorWindow : public QMainWindow {
public:
    void setEditor(MainScreenViewController* editor) {
        editor_ = editor;
        setCentralWidget(editor);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (editor_ && !editor_->windowShouldClose()) event->ignore();
    }

private:
    MainScreenViewController* editor_ = nullptr;
};

}  // namespace

// The editor in a window, opening the photo given as argument.
int main(int argc, char** argv) {
    startLogging(logFilePath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonavex"));
    QApplication::setDesktopFileName(QStringLiteral("tonavex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tonavex.svg")));
    EditingState state;
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    EditorWindow window;
    window.setWindowTitle(QStringLiteral("Tonavex"));
    auto* editor = new MainScreenViewController(state, defaults, &window);
    window.setEditor(editor);
    buildMenuBar(window.menuBar(), [&defaults] {
        QDesktopServices::openUrl(QUrl(defaults.value(kSupportPageKey).toString().isEmpty()
                                           ? kSupportPageDefault
                                           : defaults.value(kSupportPageKey).toString()));
    });
    window.setMinimumSize(1100, 700);
    window.setGeometry(mainWindowFrame(window.screen()->availableGeometry()));
    window.show();
    if (argc > 1) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
        QTimer::singleShot(0, editor, [path] {
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationLoadInitialImage"), path);
        });
    }
    return app.exec();
}
