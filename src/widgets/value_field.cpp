/*
 * A numeric line edit for slider values that steps when an arrow key is released instead of moving
 * the cursor. Arrow presses are swallowed, and only a non-repeated release emits arrowReleased.
 * Undo and redo are left to the window, and signals are held while a disabled field loses focus.
 */
#include "widgets/value_field.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

std::optional<bool> arrowDirection(int key) {
    if (key == Qt::Key_Right || key == Qt::Key_Up) return true;
    if (key == Qt::Key_Left || key == Qt::Key_Down) return false;
    return std::nullopt;
}

}  // namespace

ValueField::ValueField(QWidget* parent) : QLineEdit(parent) {
    // Accepts an optional minus sign, digits, then one dot or comma and more digits; every part
    // may be empty, so partial input like "-" or "3," stays typeable.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), this));
    setFixedWidth(64);
    setAlignment(Qt::AlignRight);
    setStyleSheet(QStringLiteral("QLineEdit{border-radius:8px;padding:1px 6px;background:rgba(167,166,165,25);"
                                 "color:rgb(210,206,202);selection-background-color:rgb(85,85,85)}"));
}

bool ValueField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Not passing the override on means the line edit does not claim these keys, so they reach
        // the window's shortcuts.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) return false;  // left to the window
    }
    return QLineEdit::event(event);
}

// Arrow keys step the value instead of moving the cursor.
void ValueField::keyPressEvent(QKeyEvent* event) {
    // The optional is tested for presence, so left and down, which hold false, are swallowed too.
    if (arrowDirection(event->key())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ValueField::focusOutEvent(QFocusEvent* event) {
    // A null blocker blocks nothing; only a disabled field has signals such as editingFinished
    // held during the base handler.
    const QSignalBlocker quiet(isEnabled() ? nullptr : this);
    QLineEdit::focusOutEvent(event);
}

void ValueField::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are skipped, so a held key gives a single step on the real release.
    if (const auto up = arrowDirection(event->key()); up && !event->isAutoRepeat()) {
        emit arrowReleased(*up);
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}
