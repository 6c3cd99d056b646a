/*
 * Builds the frameless main window's own title bar and answers the outcome of feedback. The bar
 * holds three picture-styled window buttons, the program's menu bar moved into it, a centred
 * title, and two text buttons for feedback and rating. It becomes the window's menu widget, with
 * drag and edge helpers attached to it. Its buttons are kept in titleBarButtons_ and wired to the
 * controller's window slots and to its feedback and rating signals.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>

#include "editor/main_screen_view_controller.h"
#include "widgets/window_drag.h"
#include "widgets/window_edges.h"

namespace {

constexpr int kTitleBarHeight = 70;

// A window button drawn from its state pictures ("<name>-normal", "-press", "-hover").
QToolButton* windowButton(QWidget* parent, const QString& name, const QString& tooltip) {
    auto* button = new QToolButton(parent);
    // The stylesheet switches pictures by state, and a disabled button keeps its normal picture.
    // For example, name "close" shows ":/icons/close-hover.svg" while hovered.
    button->setFixedSize(14, 14);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // %1 takes the button's name and %2 its state.
    const QString picture = QStringLiteral("image:url(:/icons/%1-%2.svg)");
    // The multi-argument arg fills %1 to %3 in one pass, so the inserted paths are not searched
    // again for markers.
    button->setStyleSheet(QStringLiteral("QToolButton{border:0;%1} QToolButton:hover{%2} QToolButton:pressed{%3} "
                                         "QToolButton:disabled{%1}")
                              .arg(picture.arg(name, QStringLiteral("normal")), picture.arg(name, QStringLiteral("hover")),
                                   picture.arg(name, QStringLiteral("press"))));
    return button;
}

QToolButton* textButton(QWidget* parent, const QString& text, const char* objectName) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QLatin1String(objectName));
    // Auto-raise draws the button's frame only while the pointer is over it.
    button->setAutoRaise(true);
    return button;
}

}  // namespace

void MainScreenViewController::setupTitleBarViewForWindow(QMainWindow* window) {
    // The system frame is removed, so this bar and the edge helper stand in for it.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("vwTopContainer"));
    bar->setFixedHeight(kTitleBarHeight);
    bar->setCursor(Qt::ArrowCursor);
    bar->setAutoFillBackground(true);
    // Background is dark, and labels and buttons share one light text colour.
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, QColor(20, 15, 13));
    colours.setColor(QPalette::WindowText, QColor(200, 196, 192));
    colours.setColor(QPalette::ButtonText, QColor(200, 196, 192));
    bar->setPalette(colours);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    auto* close = windowButton(bar, QStringLiteral("close"), QStringLiteral("Close"));
    auto* minimise = windowButton(bar, QStringLiteral("min"), QStringLiteral("Minimise"));
    auto* zoom = windowButton(bar, QStringLiteral("max"), QStringLiteral("Zoom"));
    // From the left: close, minimise, zoom.
    for (QToolButton* b : {close, minimise, zoom}) row->addWidget(b);
    row->addSpacing(12);
    // The program's menus move into the bar: the window has no other title bar.
    if (QMenuBar* menus = window->findChild<QMenuBar*>()) row->addWidget(menus, 0, Qt::AlignVCenter);
    // Equal stretches on both sides centre the title in the space between the menus and the
    // right-hand buttons.
    row->addStretch(1);
    auto* title = new QLabel(QStringLiteral("Tonavex"), bar);
    row->addWidget(title);
    row->addStretch(1);
    auto* feedback = textButton(bar, QStringLiteral("Submit Feedback"), "btnFeedback");
    auto* rate = textButton(bar, QStringLiteral("Rate Us"), "btnRateUs");
    row->addWidget(feedback);
    row->addWidget(rate);
    // The bar takes the place a menu bar would have, and the window takes ownership of it.
    window->setMenuWidget(bar);
    // Both helpers live as children of the bar and the window; no pointer to either is kept.
    new WindowDrag(bar, window);
    new WindowEdges(window);
    // QPointer entries turn null if the bar's buttons are deleted with it.
    titleBarButtons_ = {close, minimise, zoom, feedback, rate};

    connect(close, &QToolButton::clicked, this, &MainScreenViewController::btnCloseWindowTapped);
    connect(minimise, &QToolButton::clicked, this, &MainScreenViewController::btnMinimizeWindowTapped);
    connect(zoom, &QToolButton::clicked, this, &MainScreenViewController::btnZoomWindowTapped);
    connect(feedback, &QToolButton::clicked, this, &MainScreenViewController::feedbackRequested);
    connect(rate, &QToolButton::clicked, this, &MainScreenViewController::rateRequested);
}

void MainScreenViewController::handleSubmitFeedBack() {
    QWidget* window = this->window();
    // Opacity is restored to fully opaque before the box appears.
    window->setWindowOpacity(1.0);
    auto* thanks = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tonavex"),
                                   QStringLiteral("\nThank you for providing us the feedback."), QMessageBox::Ok, window);
    thanks->setObjectName(QStringLiteral("alertThankYou"));
    thanks->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal without blocking, and it deletes itself once closed.
    thanks->open();
}

void MainScreenViewController::handleFeedbackFailed(const QString& reason) {
    showAlertWithTitle(QStringLiteral("Your feedback could not be sent."),
                       QStringLiteral("Because %1. Tonavex keeps it and sends it again the next time it starts.").arg(reason));
}
