/*
 * Builds one preset row in a grid. A 180×96 thumbnail fills the top row; the name, favourite star
 * and delete button sit below it; a full-width amount slider is at the bottom. The cell passes on
 * the star's toggle, the delete click and the slider's release as its own signals. It paints its
 * rounded background, with a red border while selected; selected_ is set only at construction.
 */
#include "widgets/preset_cell.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "widgets/gradient_slider.h"

PresetCell::PresetCell(const QImage& thumbnail, const QString& name, bool favourite, bool deletable, float amount,
                       bool selected, QWidget* parent)
    : QWidget(parent), selected_(selected) {
    setFixedHeight(kRowHeight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(2);
    auto* picture = new QLabel(this);
    // KeepAspectRatioByExpanding covers the whole 180×96 box, so a thumbnail of another shape
    // comes out larger than the box. The fixed-size label cuts off what lies beyond its edges.
    picture->setPixmap(QPixmap::fromImage(thumbnail).scaled(180, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    picture->setFixedSize(180, 96);
    picture->setScaledContents(false);
    grid->addWidget(picture, 0, 0, 1, 3);
    auto* label = new QLabel(name, this);
    label->setObjectName(QStringLiteral("lblName"));
    label->setStyleSheet(QStringLiteral("color:rgb(210,206,202)"));
    grid->addWidget(label, 1, 0);
    auto* star = new QToolButton(this);
    star->setObjectName(QStringLiteral("btnFavourite"));
    star->setCheckable(true);
    star->setChecked(favourite);
    // The glyph is picked once, from the starting state; a later toggle changes only the checked
    // state and the signal.
    star->setText(favourite ? QStringLiteral("★") : QStringLiteral("☆"));
    star->setToolTip(QStringLiteral("Favourite Preset"));
    star->setAccessibleName(star->toolTip());
    star->setAutoRaise(true);
    grid->addWidget(star, 1, 1);
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("btnDeletePreset"));
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(QStringLiteral("Delete Preset"));
    remove->setAccessibleName(remove->toolTip());
    remove->setAutoRaise(true);
    remove->setVisible(deletable);
    grid->addWidget(remove, 1, 2);
    // Tag 0 has no gradient case, so the track is the faint flat grey; the amount runs from 10 to
    // 100.
    auto* slider = new GradientSlider(0, 10, 100, this);
    slider->setObjectName(QStringLiteral("sliderSigmaLevel"));
    slider->setAccessibleName(QStringLiteral("%1 amount").arg(name));
    slider->setValue(amount);
    grid->addWidget(slider, 2, 0, 1, 3);
    connect(star, &QToolButton::toggled, this, &PresetCell::favouriteToggled);
    connect(remove, &QToolButton::clicked, this, &PresetCell::deleteTapped);
    // Only the release is passed on, so a preset's amount is reported once per gesture, not on
    // every step of a drag.
    connect(slider, &GradientSlider::released, this, &PresetCell::amountReleased);
}

void PresetCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(selected_ ? QPen(QColor(225, 42, 69), 2) : Qt::NoPen);
    painter.setBrush(QColor(52, 48, 45));
    // Inset by 2, so the 2-point selection pen is drawn entirely inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
}
