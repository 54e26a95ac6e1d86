/*
 * Shows a picture inside a fixed box, or a hint with an icon and two lines of text while there is
 * no picture. Drops are handled by a FileDropFilter, which reports dragging to setDragging and
 * gets the drop callback. The hint is a child widget that setPreview hides when a picture decodes,
 * and paintEvent then draws the picture itself.
 */
#include "building/ui/preview_drop_area.h"

#include "building/ui/building_icons.h"
#include "common/forms/file_drop_filter.h"
#include "common/style/text_label.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

PreviewDropArea::PreviewDropArea(std::function<void(const QList<QUrl> &)> onDrop, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("previewDropArea"));
    setAttribute(Qt::WA_StyledBackground);
    new FileDropFilter(
        this, [this](bool dragging) { setDragging(dragging); }, std::move(onDrop));
    // A quarter of the 400 x 300 picture it takes in, from the dialog's fixed height.
    setFixedSize(160, 120);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout below makes this widget its owner.
    m_empty = new QWidget;
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addStretch(1);
    m_icon = new QLabel;
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new TextLabel(QStringLiteral("拖拽上传"));
    m_title->setObjectName(QStringLiteral("previewDropText"));
    m_title->setTextRole(QStringLiteral("plain"));
    m_title->setMaxLines(1);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_size = new TextLabel(QStringLiteral("图片尺寸 400px*300px"));
    m_size->setTextRole(QStringLiteral("small"));
    m_size->setMaxLines(1);
    m_size->setAlignment(Qt::AlignCenter);
    column->addWidget(m_size);
    column->addStretch(1);
    layout->addWidget(m_empty);
    // Comes last because it uses the icon and both labels, which must exist by now; it also gives
    // them their first colours.
    setDragging(false);
}

void PreviewDropArea::setPreview(const QString &base64)
{
    // Stays null when the text is empty or can't be decoded, which clears an earlier picture and
    // brings the hint back.
    QPixmap pixmap;
    if (!base64.isEmpty())
        pixmap.loadFromData(QByteArray::fromBase64(base64.toLatin1()));
    m_preview = pixmap;
    m_empty->setVisible(m_preview.isNull());
    update();
}

void PreviewDropArea::setDragging(bool dragging)
{
    m_dragging = dragging;
    const QColor color = dragging ? Style::indigoAccent : Style::grey;
    m_icon->setPixmap(buildingIcon(QStringLiteral("image"), color).pixmap(36, 36));
    m_title->setColor(color);
    m_size->setColor(color);
    setProperty("dragging", dragging);
    // A style sheet rule that depends on a dynamic property isn't evaluated again when the
    // property changes, so the style is removed and applied anew.
    style()->unpolish(this);
    style()->polish(this);
}

void PreviewDropArea::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_preview.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the proportions and centres the result: 400 x 300 fills the 160 x 120 box, while 300 x
    // 300 becomes 120 x 120 with 20 pixels free on the left and right.
    const QSize scaled = m_preview.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled),
                       m_preview);
}
