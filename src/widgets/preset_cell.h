#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class GradientSlider;

// One row of the presets panel: thumbnail, name, favourite toggle, delete
// button (user presets only), the preset's own HDR amount slider and the
// selection highlight.
class PresetCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 150;

    PresetCell(const QImage& thumbnail, const QString& name, bool favourite, bool deletable, float amount,
               bool selected, QWidget* parent = nullptr);

signals:
    void favouriteToggled(bool on);
    void deleteTapped();
    void amountReleased(float amount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};
