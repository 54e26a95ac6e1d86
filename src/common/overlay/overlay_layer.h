#pragma once

#include "common/overlay/overlay.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QFont>
#include <QPointer>
#include <QVariantAnimation>
#include <QTimer>
#include <QWidget>

// Draws the overlay over the whole window area, above the screens and the dialogs: a black
// mask, and in the centre a dark box with the fading-circle indicator (or the caller's view in
// its place) or a toast's icon, and the text. While it shows anything, no mouse or keyboard
// input reaches any widget of the window beneath it but the controls let through (the title
// strip's minimise and close, so a person can always leave): the overlay leaves their area
// out, neither covering nor stopping them.
class OverlayLayer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayLayer)
    Q_PROPERTY(QColor maskColor READ maskColor WRITE setMaskColor)
    Q_PROPERTY(QColor boxColor READ boxColor WRITE setBoxColor)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)

public:
    // Covers area and follows its size.
    explicit OverlayLayer(QWidget *area);
    ~OverlayLayer() override;

    static OverlayLayer *current();
    // control keeps taking input while the overlay shows (for as long as it lives).
    static void letThrough(QWidget *control);
    // widget's rectangle without the let-through controls of its window that show (in widget's
    // coordinates): the part a layer over them may cover. The dialog masks leave the same holes.
    static QRegion regionLeavingOutLetThrough(const QWidget *widget);

    QColor maskColor() const { return m_maskColor; }
    void setMaskColor(const QColor &color);
    QColor boxColor() const { return m_boxColor; }
    void setBoxColor(const QColor &color);
    QColor foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const QColor &color);

    // 0 to 1 while fading, 1 when fully shown.
    qreal fadeLevel() const { return m_fade; }
    bool isBlockingInput() const { return m_blocking; }
    // Where the box with the indicator or the icon and the text is drawn.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void onChanged(bool animated);
    void setBlocking(bool blocking);
    void onFadeFinished();
    void updateMask();
    // The let-through controls are drawn dimmed like the rest of the window while the overlay
    // shows, by a patch over each that takes no input.
    void updateDimPatches();
    bool isLetThrough(const QWidget *widget) const;
    void placeIndicator();
    QRect indicatorRect() const;
    QRect textRect() const;
    void paintSpinner(QPainter &painter, const QRect &rect) const;
    void paintIcon(QPainter &painter, const QRect &rect, OverlayContent kind) const;

    QPointer<QWidget> m_area;
    QPointer<QWidget> m_previousFocus;
    QList<QPointer<QWidget>> m_dimPatches;
    QVariantAnimation m_fadeAnimation;
    QTimer m_spinTimer;
    // Coalesces the mask updates that moves and resizes in the window ask for.
    QTimer m_maskTimer;
    QElapsedTimer m_spinClock;
    qreal m_fade = 0;
    bool m_blocking = false;
    QColor m_maskColor = QColor(0, 0, 0, 128);
    QColor m_boxColor = QColor(0, 0, 0, 210);
    QColor m_foregroundColor = Qt::white;
    // The text's size in the box, measured once per text and font: the spinner asks for the box
    // 25 times a second.
    struct TextBlock
    {
        QString text;
        QFont font;
        QSize size;
    };
    mutable TextBlock m_textBlock;
};
