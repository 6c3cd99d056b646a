#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class GradientSlider;

// What assistive technologies read of a GradientSlider: its name and its real
// value ("Exposure", 12.5) rather than the knob's integer position, and a
// value they set is taken as the user's.
class GradientSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GradientSliderAccessible(GradientSlider* slider);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // The factory QAccessible asks for every object it describes.
    static QAccessibleInterface* forObject(const QString& className, QObject* object);

private:
    GradientSlider* slider() const;
};
