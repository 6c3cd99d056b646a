#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include "editor/main_screen_view_controller.h"
#include "model/notification_center.h"
#include "model/user_defaults.h"

namespace {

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonavex"));
    EditingState state;
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    EditorWindow window;
    window.setWindowTitle(QStringLiteral("Tonavex"));
    auto* editor = new MainScreenViewController(state, defaults, &window);
    window.setEditor(editor);
    window.resize(1440, 900);
    window.show();
    if (argc > 1) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
        QTimer::singleShot(0, editor, [path] {
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationLoadInitialImage"), path);
        });
    }
    return app.exec();
}
