/*
 * Gives assistive technologies a GradientSlider's float value through QAccessible's value
 * interface, using the factory the slider installs. Reads come straight from the slider. A value
 * set from outside is clamped to the range and then emitted as released, as if the user had let go
 * of the knob.
 */
#include "widgets/gradient_slider_accessible.h"

#include "widgets/gradient_slider.h"

GradientSliderAccessible::GradientSliderAccessible(GradientSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

GradientSlider* GradientSliderAccessible::slider() const { return static_cast<GradientSlider*>(widget()); }

void* GradientSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Tools that ask for the value interface get this object, so they read the float value rather
    // than the integer position.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString GradientSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return QString::number(double(slider()->value()));
    return QAccessibleWidget::text(t);
}

QVariant GradientSliderAccessible::currentValue() const { return double(slider()->value()); }

void GradientSliderAccessible::setCurrentValue(const QVariant& value) {
    slider()->setValue(std::clamp(value.toFloat(), slider()->minimum(), slider()->maximum()));
    // Emitting released makes the editor treat the new value as a finished user change.
    emit slider()->released(slider()->value());
}

QVariant GradientSliderAccessible::maximumValue() const { return double(slider()->maximum()); }
QVariant GradientSliderAccessible::minimumValue() const { return double(slider()->minimum()); }
// A hundredth of the range, the same as the arrow-key step: 0.9 on a 10..100 slider.
QVariant GradientSliderAccessible::minimumStepSize() const { return (double(slider()->maximum()) - slider()->minimum()) / 100; }

QAccessibleInterface* GradientSliderAccessible::forObject(const QString& className, QObject* object) {
    // Null for any other class lets QAccessible fall back to its other factories.
    if (className != QLatin1String("GradientSlider") || !object->isWidgetType()) return nullptr;
    return new GradientSliderAccessible(static_cast<GradientSlider*>(object));
}
