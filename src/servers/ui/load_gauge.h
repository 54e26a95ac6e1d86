#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

// A ring gauge of 60 by 60 on a grey track. With a value (a fraction, 1.0 = 100 %) the ring is
// filled to it, red above 0.8 and blue otherwise, and its centre shows the percentage with one
// decimal; without one the ring spins and the centre stays empty.
class LoadGauge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadGauge)

public:
    static constexpr int diameter = 60;

    explicit LoadGauge(QWidget *parent = nullptr);

    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> value);
    // What the centre shows ("75.0%", or empty without a value).
    QString centreText() const;
    bool isSpinning() const { return m_spin.isActive(); }

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateSpin();

    std::optional<double> m_value;
    QTimer m_spin;
    int m_angle = 0;
};
