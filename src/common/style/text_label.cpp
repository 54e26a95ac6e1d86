/*
 * Lays out, measures and paints plain text in one colour, wrapped to the width or cut with an
 * ellipsis. Size hints, heightForWidth, painting and the queries for visible lines go through
 * layoutLines, which keeps the results of measureLines for the last widths, so what is measured is
 * what is drawn. Changes to the text, line limit, wrapping, role or font pass through
 * textLayoutChanged, which drops those results and asks the parent layout for a new size; colour
 * and alignment only repaint. With a tap action set, a left press and release inside the label
 * runs it.
 */
#include "common/style/text_label.h"

#include "common/style/style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A label shows at most this many characters (then an ellipsis): laying out a text of a
// megabyte would stall the window for many seconds, and no one reads that much in a label.
constexpr qsizetype kMaxShownLength = 4000;
// Measuring a line stops here: the widths that matter are far below what this many
// characters take.
constexpr qsizetype kMaxMeasuredLength = 1000;

// The shown part of a text, with line breaks as QTextLayout understands them.
QString layoutText(const QString &text)
{
    // Callers pass a text already cut, and cutting again changes nothing: 5000 characters become
    // 4000 and an ellipsis, and these 4001 become the same 4001 again.
    QString result = TextLabel::shownPart(text);
    // Must come before the single line feed, or each pair would leave a stray carriage return in
    // front of the separator.
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    result.replace(u'\n', QChar::LineSeparator);
    return result;
}
} // namespace

QString TextLabel::shownPart(const QString &text)
{
    return text.size() > kMaxShownLength ? text.left(kMaxShownLength) + QChar(0x2026) : text;
}

TextLabel::TextLabel(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(Style::grey)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Defined here because the header only forward-declares QTextLayout, and destroying m_paintedLines
// needs the complete type.
TextLabel::~TextLabel() = default;

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    textLayoutChanged();
}

void TextLabel::setMaxLines(int lines)
{
    // A negative limit becomes 0, which means no limit.
    m_maxLines = std::max(0, lines);
    textLayoutChanged();
}

void TextLabel::setWrap(Wrap wrap)
{
    m_wrap = wrap;
    textLayoutChanged();
}

void TextLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TextLabel::setTextRole(const QString &role)
{
    setProperty("textRole", role);
    // A label not yet polished takes its role's font when it is (on show, under its final
    // parent); polishing it now would be done again then.
    if (testAttribute(Qt::WA_WState_Polished)) {
        // Property selectors of a style sheet are evaluated when a widget is polished, so a
        // polished label would keep its old font until it is polished again.
        style()->unpolish(this);
        style()->polish(this);
    }
    textLayoutChanged();
}

void TextLabel::textLayoutChanged()
{
    // -1 marks a width as not measured. Whatever changes the text, font, limit or wrapping must
    // end up here, since the caches are keyed by width alone and would otherwise return old lines.
    m_naturalWidth = -1;
    m_minimumWidth = -1;
    m_linesByWidth.clear();
    m_paintedWidth = -1;
    m_paintedLines.clear();
    updateGeometry();
    update();
}

void TextLabel::setTapAction(std::function<void()> action)
{
    m_tapAction = std::move(action);
    if (m_tapAction)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

TextLabel::Lines TextLabel::layoutLines(int textWidth) const
{
    constexpr qsizetype kWidthsKept = 3;
    // A hit moves to the front and a miss is added in front, so the entry dropped beyond three is
    // the one unused for longest.
    for (qsizetype i = 0; i < m_linesByWidth.size(); ++i) {
        if (m_linesByWidth.at(i).first == textWidth) {
            if (i > 0)
                m_linesByWidth.move(i, 0);
            return m_linesByWidth.constFirst().second;
        }
    }
    m_linesByWidth.prepend({textWidth, measureLines(textWidth)});
    if (m_linesByWidth.size() > kWidthsKept)
        m_linesByWidth.removeLast();
    return m_linesByWidth.constFirst().second;
}

TextLabel::Lines TextLabel::measureLines(int textWidth) const
{
    Lines lines;
    if (m_text.isEmpty())
        return lines;
    // A text longer than any screen shows is laid out up to what can be shown (then an ellipsis).
    const QString text = layoutText(shownPart(m_text));
    const QFontMetrics metrics(font());
    textWidth = std::max(textWidth, 1);

    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(m_wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> ranges;
    QList<int> heights;
    // With a line limit, one line more than shown tells that the text is cut.
    const qsizetype needed = m_maxLines > 0 ? qsizetype(m_maxLines) + 1 : std::numeric_limits<qsizetype>::max();
    for (QTextLine line = layout.createLine(); line.isValid() && ranges.size() < needed; line = layout.createLine()) {
        line.setLineWidth(textWidth);
        ranges.append({line.textStart(), line.textLength()});
        // Rounded up per line, so heightForWidth and paintEvent add the same whole pixels: three
        // lines of 16.2 take 51.
        heights.append(int(std::ceil(line.height())));
    }
    layout.endLayout();

    // With a limit of 2 and a text of five lines, three ranges were measured and two are shown;
    // the third only proves that the second must be elided.
    const int shown = m_maxLines > 0 ? std::min<int>(m_maxLines, ranges.size()) : ranges.size();
    for (int i = 0; i < shown; ++i) {
        QString part = text.mid(ranges[i].first, ranges[i].second);
        const bool last = i == shown - 1;
        if (last && shown < ranges.size()) {
            // The rest of the text goes on the last line, cut with an ellipsis.
            QString rest = text.mid(ranges[i].first);
            rest.replace(QChar::LineSeparator, u' ');
            part = metrics.elidedText(rest, Qt::ElideRight, textWidth);
            lines.elided = true;
        } else {
            // The separator that ends a line belongs to its range and must not be returned or
            // drawn as part of it.
            while (part.endsWith(QChar::LineSeparator))
                part.chop(1);
        }
        lines.texts.append(part);
        lines.heights.append(heights[i]);
    }
    return lines;
}

int TextLabel::naturalWidth() const
{
    if (m_naturalWidth < 0) {
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString &line : layoutText(shownPart(m_text)).split(QChar::LineSeparator))
            widest = std::max(widest, metrics.horizontalAdvance(line.left(kMaxMeasuredLength)));
        // horizontalAdvance gives whole pixels while the layout works in fractions; the spare
        // pixel leaves room for the difference, so that a text given its natural width does not
        // wrap for a rounding error.
        m_naturalWidth = widest + 1;
    }
    return m_naturalWidth;
}

bool TextLabel::isElided() const
{
    return layoutLines(contentsRect().width()).elided;
}

QStringList TextLabel::visibleLines() const
{
    return layoutLines(contentsRect().width()).texts;
}

QSize TextLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // A text 800 wide asks for 560 and the height it needs when wrapped there. The margins are
    // added for heightForWidth, which takes them off again.
    const int width = std::min(naturalWidth(), Style::textPreferredMaxWidth);
    return {width + margins.left() + margins.right(),
            heightForWidth(width + margins.left() + margins.right())};
}

QSize TextLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    if (m_minimumWidth < 0)
        m_minimumWidth = metrics.horizontalAdvance(QStringLiteral("M…")) + 2;
    // The text may shrink to about one letter and an ellipsis, or to its own width when that is
    // less; the height is that of one line, as the real one depends on the width given.
    const int width = std::min(naturalWidth(), m_minimumWidth);
    const int height = m_text.isEmpty() ? 0 : metrics.height();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

int TextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const Lines lines = layoutLines(width - margins.left() - margins.right());
    int height = 0;
    for (int lineHeight : lines.heights)
        height += lineHeight;
    return height + margins.top() + margins.bottom();
}

void TextLabel::preparePaintedLines(const Lines &lines, int textWidth) const
{
    // The width is enough as a key because textLayoutChanged resets it when the lines themselves
    // change.
    if (textWidth == m_paintedWidth)
        return;
    m_paintedWidth = textWidth;
    m_paintedLines.clear();
    // Laid out as QPainter::drawText lays out one line of text, so the pixels are the same.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(layoutDirection());
    for (QString text : lines.texts) {
        text.replace(u'\r', u' ');
        auto layout = std::make_unique<QTextLayout>(text, font(), this);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        // Each text is already one shown line, so the width given is far beyond any label and
        // nothing breaks again.
        if (line.isValid())
            line.setLineWidth(0x01000000);
        layout->endLayout();
        m_paintedLines.push_back(std::move(layout));
    }
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_pressed) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::pressInk);
        painter.drawRoundedRect(rect(), 2, 2);
    }
    const QRect area = contentsRect();
    const Lines lines = layoutLines(area.width());
    preparePaintedLines(lines, area.width());
    int total = 0;
    for (int lineHeight : lines.heights)
        total += lineHeight;
    int y = area.top();
    // Lines of 30 in an area of 40 start 5 lower; a text taller than the area starts at its top,
    // so that its first line stays visible.
    if (m_alignment & Qt::AlignVCenter)
        y += std::max(0, (area.height() - total) / 2);
    painter.setPen(m_color);
    painter.setFont(font());
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (int i = 0; i < lines.texts.size() && std::size_t(i) < m_paintedLines.size(); ++i) {
        const QRectF lineRect(area.left(), y, area.width(), lines.heights[i]);
        y += lines.heights[i];
        const QTextLayout &layout = *m_paintedLines[std::size_t(i)];
        if (layout.lineCount() == 0)
            continue;
        const QTextLine line = layout.lineAt(0);
        // Centred in its line's height, placed by the alignment; clipped to the line's box
        // only when it reaches out of it.
        const qreal height = line.ascent() + line.descent();
        const qreal width = line.naturalTextWidth();
        const qreal top = (lineRect.height() - height) / 2;
        qreal left = 0;
        if (horizontal & Qt::AlignRight)
            left = lineRect.width() - width;
        else if (horizontal & Qt::AlignHCenter)
            left = (lineRect.width() - width) / 2;
        const QRectF bounds(lineRect.x() + left, lineRect.y() + top, width, height);
        const bool clip = !lineRect.contains(bounds);
        if (clip) {
            // Saved and restored around this line, so the clip does not carry over to the next
            // one.
            painter.save();
            painter.setClipRect(lineRect, Qt::IntersectClip);
        }
        qreal lineLeft = 0;
        if (horizontal & Qt::AlignRight)
            lineLeft = lineRect.width() - line.horizontalAdvance();
        else if (horizontal & Qt::AlignHCenter)
            lineLeft = (lineRect.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(lineRect.x() + lineLeft, lineRect.y() + top));
        if (clip)
            painter.restore();
    }
}

void TextLabel::mousePressEvent(QMouseEvent *event)
{
    if (m_tapAction && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    // Without a tap action the base class ignores the press, so it reaches the parent, such as a
    // TapArea around the label.
    QWidget::mousePressEvent(event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        event->accept();
        if (rect().contains(event->position().toPoint())) {
            // The action may delete this label (a redraw of its owner): copy it first.
            const auto action = m_tapAction;
            emit tapped();
            if (action)
                action();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TextLabel::changeEvent(QEvent *event)
{
    // A role's font arrives as a font change when the label is polished, and everything measured
    // with the old font is then out of date.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        textLayoutChanged();
    QWidget::changeEvent(event);
}
