#pragma once

#include <QLineEdit>
#include <optional>

// The value beside a slider: a rounded field that takes decimal numbers only
// and steps on the release of an arrow key (right and up count as up, left
// and down as down); holding a key gives one step. Undo and redo are the
// editor's, not the field's text's, even while it has the focus. Losing the
// focus because the field was disabled (as a run disables the panel) is no
// edit: a half-typed value is not reported.
class ValueField : public QLineEdit {
    Q_OBJECT
public:
    explicit ValueField(QWidget* parent = nullptr);

signals:
    void arrowReleased(bool up);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
