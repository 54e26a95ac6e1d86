#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTextLayout;

// A text of our own drawing: always plain text (never rich text, whatever it contains), wrapped
// over as many lines as it needs or cut with an ellipsis after a maximum of lines, optionally
// tappable with press feedback. Its font comes from the style sheet by its textRole property.
class TextLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLabel)

public:
    // The part of a text a label shows: at most a few thousand characters, then an ellipsis. For
    // plain QLabels and tool tips that show texts from elsewhere.
    static QString shownPart(const QString &text);

    enum class Wrap {
        Words,   // at word boundaries; a word longer than the line breaks anywhere
        Anywhere // between any two characters (domains, paths)
    };

    explicit TextLabel(const QString &text = {}, QWidget *parent = nullptr);
    ~TextLabel() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    // 0: no limit; 1 or more: cut with an ellipsis after that many lines.
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    Wrap wrap() const { return m_wrap; }
    void setWrap(Wrap wrap);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // The style sheet's text role ("bold", "plain", "small", "section", ...).
    void setTextRole(const QString &role);

    // Makes the text tappable: a click runs action (an empty action makes it plain again).
    void setTapAction(std::function<void()> action);
    bool isTappable() const { return bool(m_tapAction); }

    // Whether the text is cut at the current width.
    bool isElided() const;
    // The lines as shown at the current width (the last one with its ellipsis when cut).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Lines
    {
        QStringList texts;
        QList<int> heights;
        bool elided = false;
    };
    // The lines at a width and the widest line's width, each measured once until the text, its
    // font or how it is cut changes: layouts ask for them many times over.
    Lines layoutLines(int textWidth) const;
    Lines measureLines(int textWidth) const;
    int naturalWidth() const;
    void textLayoutChanged();
    // The shown lines at a width laid out and shaped once for painting, until they change.
    void preparePaintedLines(const Lines &lines, int textWidth) const;

    QString m_text;
    int m_maxLines = 0;
    Wrap m_wrap = Wrap::Words;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    std::function<void()> m_tapAction;
    bool m_pressed = false;
    mutable int m_naturalWidth = -1;
    mutable int m_minimumWidth = -1;
    // The lines at the last few widths asked for, the latest first: a layout asks at the
    // natural width and at the width it gives, in turn.
    mutable QList<std::pair<int, Lines>> m_linesByWidth;
    mutable int m_paintedWidth = -1;
    mutable std::vector<std::unique_ptr<QTextLayout>> m_paintedLines;
};
