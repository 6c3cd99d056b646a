/*
 * Maps a float range onto 10000 integer positions, keeps the float value itself, and paints a
 * gradient track with a round knob. Dragging emits moving on each move and released when QSlider
 * reports the release. Key and track-click actions set stepped_, so the next key or mouse release
 * emits released once. setValue moves the knob with signals blocked, so changes made by code are
 * never echoed back as moving or released.
 */
#include "widgets/gradient_slider.h"

#include "widgets/gradient_slider_accessible.h"

#include <QPainter>
#include <QAccessible>
#include <QKeyEvent>
#include <QWheelEvent>
#include <utility>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <cmath>

namespace {

QColor rgb(double r, double g, double b, double a = 1) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

void ramp(QLinearGradient& gradient, double r, double g, double b) {
    // Makes 26 stops from black towards the given channel mix, each 10/255 brighter than the last.
    // At i = 25 a channel of 1 reaches 250/255, not 255/255.
    for (int i = 0; i <= 25; ++i) gradient.setColorAt(i / 25.0, rgb(r * i * 10 / 255.0, g * i * 10 / 255.0, b * i * 10 / 255.0));
}

}  // namespace

GradientSlider::GradientSlider(int tag, float minimum, float maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), tag_(tag), minimum_(minimum), maximum_(maximum) {
    // The static initialiser runs once per process, on the first slider built, so the factory is
    // installed only once.
    static const bool described = (QAccessible::installFactory(&GradientSliderAccessible::forObject), true);
    (void)described;
    setRange(0, kSteps);
    // With 10000 steps, an arrow key moves 100 positions, a hundredth of the range. Page Up and
    // Page Down move 1000, a tenth.
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    setFixedHeight(20);
    connect(this, &QSlider::sliderMoved, this, [this](int position) {
        value_ = valueAt(position);
        announce();
        emit moving(value_);
    });
    connect(this, &QSlider::sliderReleased, this, [this] { emit released(value_); });
    // Keys and track clicks move the position by actions, not by dragging.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // SliderMove comes from dragging, which the sliderMoved handler above already reports;
        // only key and track-click actions mark the value as stepped.
        if (action == SliderMove || action == SliderNoAction) return;
        stepped_ = true;
        value_ = valueAt(sliderPosition());
        announce();
        emit moving(value_);
    });
}

// Linear map: on a 10..100 slider, position 5000 gives 10 + 90 × 0.5 = 55.
float GradientSlider::valueAt(int position) const { return float(minimum_ + (maximum_ - minimum_) * double(position) / kSteps); }

void GradientSlider::reportStepped() {
    // The flag is read and cleared at once. A run of steps is reported a single time, and a
    // release after a plain drag adds no second report.
    if (std::exchange(stepped_, false)) emit released(value_);
}

void GradientSlider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Auto-repeat sends a release between repeats of a held key; skipping those releases reports
    // the held key once, when it is really let go.
    if (!event->isAutoRepeat()) reportStepped();
}

void GradientSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    reportStepped();
}

int GradientSlider::positionOf(float value) const {
    // The clamp and rounding apply to the knob only. On 10..100, 54.99 gives 0.49989 × 10000 ≈
    // 4998.9, which rounds to position 4999; value_ keeps 54.99 exactly.
    return int(std::lround(std::clamp((double(value) - minimum_) / (double(maximum_) - minimum_), 0.0, 1.0) * kSteps));
}

void GradientSlider::setValue(float value) {
    // The editor shows its settings on every slider at each change: only a moved one is news.
    const bool moved = value != value_;
    value_ = value;
    // QSlider::setValue would emit valueChanged; the blocker keeps that signal from reaching
    // listeners.
    const QSignalBlocker quiet(this);
    QSlider::setValue(positionOf(value));
    if (moved) announce();
}

void GradientSlider::announce() {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent changed(this, double(value_));
    QAccessible::updateAccessibility(&changed);
}

QLinearGradient GradientSlider::getGradientWithTag(qint64 tag) {
    QLinearGradient g(0, 0, 1, 0);
    // ObjectMode makes 0..1 span the filled shape's bounding box, so one gradient fits a track of
    // any width.
    g.setCoordinateMode(QGradient::ObjectMode);
    switch (tag) {
        case 1:
            g.setStops({{0, rgb(1, 0.5, 0)}, {0.47, rgb(0.175, 0.175, 0.175)}, {0.53, rgb(0.175, 0.175, 0.175)}, {1, rgb(0, 0, 1)}});
            break;
        case 2:
            g.setStops({{0, rgb(0.5, 0, 0.5)}, {0.47, rgb(0.175, 0.175, 0.175)}, {0.53, rgb(0.175, 0.175, 0.175)}, {1, rgb(0, 1, 0)}});
            break;
        case 3:
            g.setStops({{0.1, rgb(0, 0, 0, 0.5)}, {0.25, rgb(0, 0, 0, 0.2)}, {0.35, rgb(0, 0.7, 0, 0.3)}, {0.4, rgb(0, 0.7, 0, 0.5)},
                        {0.5, rgb(0.7, 0.7, 0, 0.5)}, {0.6, rgb(0.7, 0.7, 0, 0.5)}, {0.65, rgb(0, 0, 1, 0.3)},
                        {0.8, rgb(0, 0, 1, 0.5)}, {1, rgb(1, 0, 0)}});
            break;
        case 4:
            g.setStops({{0, rgb(1, 1, 1)}, {0.3, rgb(0, 0, 0, 0.2)}, {0.5, rgb(0, 0, 0, 0.5)}, {0.7, rgb(0, 0, 0, 0.7)}, {1, rgb(0, 0, 0)}});
            break;
        case 5:
            // Adds a hue stop every 5 degrees. With h % 360, the stop at 1.0 is red again, which
            // closes the hue circle.
            for (int h = 0; h <= 360; h += 5) g.setColorAt(h / 360.0, QColor::fromHsvF(float(h % 360) / 360.0f, 1, 1));
            break;
        case 7: g.setColorAt(0, rgb(50 / 255.0, 49 / 255.0, 48 / 255.0, 0.99)); g.setColorAt(1, rgb(50 / 255.0, 49 / 255.0, 48 / 255.0, 0.99)); break;
        case 8: ramp(g, 1, 0, 0); break;
        case 9: ramp(g, 0, 1, 0); break;
        case 10: ramp(g, 0, 0, 1); break;
        case 11: ramp(g, 1, 1, 0); break;
        case 12: ramp(g, 0, 1, 1); break;
        case 13: ramp(g, 1, 0, 1); break;
        // Tags with no case of their own, 0 and 6 included, get an almost transparent flat grey.
        default: {
            const QColor faint = rgb(167 / 255.0, 166 / 255.0, 165 / 255.0, 0.1);
            g.setColorAt(0, faint);
            g.setColorAt(1, faint);
        }
    }
    return g;
}

void GradientSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The knob's x is taken from the style's handle rectangle, the same one QSlider uses to tell
    // whether a click hits the handle.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRectF track(0, height() / 2.0 - 4, width(), 8);
    QPainterPath path;
    path.addRoundedRect(track, 5, 5);
    painter.fillPath(path, getGradientWithTag(tag_));
    const QPointF centre(handle.center().x(), height() / 2.0);
    painter.setBrush(isEnabled() ? QColor(225, 42, 69) : QColor(85, 85, 85));
    painter.setPen(QPen(QColor::fromRgbF(20 / 255.0f, 15 / 255.0f, 13 / 255.0f, 0.9f), 2));
    painter.drawEllipse(centre, 5.5, 5.5);
    if (hasFocus()) {  // where the keys go, for those who use them
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight).lighter(150), 1.5));
        painter.drawEllipse(centre, 8.5, 8.5);
    }
}

void GradientSlider::mouseDoubleClickEvent(QMouseEvent*) { emit resetRequested(); }

void GradientSlider::wheelEvent(QWheelEvent* event) { event->ignore(); }
