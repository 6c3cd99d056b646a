#pragma once

#include <QLinearGradient>
#include <QSlider>

// A horizontal slider holding a float value, drawn as a rounded 8-point track
// filled with the gradient of its tag and a round knob (accent colour while
// enabled, dark grey while not). It reports on release; while dragged it
// reports the live value for display only. A click on the track steps by a
// tenth of the range (repeating while held), the arrow keys by a hundredth,
// Page Up and Down by a tenth, Home and End to the ends: each reported when
// the button or key is let go, a held key once. A double click asks for a
// reset. Assistive technologies read its real value (gradient_slider_accessible.h).
class GradientSlider : public QSlider {
    Q_OBJECT
public:
    GradientSlider(int tag, float minimum, float maximum, QWidget* parent = nullptr);

    float value() const { return value_; }
    void setValue(float value);  // not clamped: the value is kept as given
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    int tag() const { return tag_; }

    static QLinearGradient getGradientWithTag(qint64 tag);

signals:
    void released(float value);
    void moving(float value);
    void resetRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The wheel scrolls the panel the slider sits in; it never moves the value.
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kSteps = 10000;
    int positionOf(float value) const;
    float valueAt(int position) const;
    void announce();  // tells assistive technologies the value changed
    void reportStepped();

    int tag_;
    float minimum_, maximum_, value_ = 0;
    bool stepped_ = false;  // a key or a track click moved the value since the last report
};
