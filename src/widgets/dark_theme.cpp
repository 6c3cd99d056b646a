/*
 * Builds one dark palette and installs it, with the Fusion style, for the whole application.
 * Active and inactive groups get identical colours, so a window that loses focus looks the same.
 * The disabled group dims text, highlight and highlighted text.
 */
#include "widgets/dark_theme.h"

#include <QApplication>
#include <QStyleFactory>

QPalette darkPalette() {
    const QColor window(36, 33, 31), base(28, 26, 24), raised(56, 52, 50), text(220, 216, 212);
    const QColor faint(130, 126, 122);  // disabled text
    QPalette p;
    // Every role is set in all three groups, so no role keeps the value the default-constructed
    // palette started with.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(44, 41, 39));
        p.setColor(group, QPalette::Button, raised);
        p.setColor(group, QPalette::ToolTipBase, raised);
        p.setColor(group, QPalette::ToolTipText, text);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, off ? faint : text);
        p.setColor(group, QPalette::PlaceholderText, faint);
        p.setColor(group, QPalette::BrightText, QColor(255, 255, 255));
        // A disabled selection loses the red accent: its highlight becomes the raised grey, and
        // its text the faint grey.
        p.setColor(group, QPalette::Highlight, off ? raised : QColor(160, 30, 50));
        p.setColor(group, QPalette::HighlightedText, off ? faint : QColor(255, 255, 255));
        p.setColor(group, QPalette::Link, QColor(120, 170, 255));
        p.setColor(group, QPalette::LinkVisited, QColor(180, 150, 255));
        // Bevels, frames and shadows.
        p.setColor(group, QPalette::Mid, QColor(80, 76, 72));
        p.setColor(group, QPalette::Dark, QColor(20, 18, 17));
        p.setColor(group, QPalette::Light, QColor(90, 86, 82));
        p.setColor(group, QPalette::Midlight, QColor(70, 66, 62));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return p;
}

void applyDarkTheme() {
    // The palette is applied after the style, since installing a style can put back that style's
    // own palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
}
