/*
 * Stacks an icon over a text between two stretches, which keeps the pair vertically centred, and
 * recolours both as a drag comes and goes. A FileDropFilter on the widget reports the drag state
 * to setDragging and passes the dropped addresses to the owner's onDrop, if one is set.
 */
#include "common/forms/file_drop_area.h"

#include "common/forms/file_drop_filter.h"
#include "common/pictures/icons.h"
#include "common/style/style.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QLabel>
#include <QVBoxLayout>

FileDropArea::FileDropArea(FileDropAreaOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("fileDropArea"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addStretch(1);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("fileDropIcon"));
    m_icon->setFixedSize(m_options.iconSize, m_options.iconSize);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_text = UiHelpers::plainText(m_options.text, {}, 2);
    m_text->setObjectName(QStringLiteral("fileDropText"));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    new FileDropFilter(
        this, [this](bool dragging) { setDragging(dragging); },
        [this](const QList<QUrl> &urls) {
            if (m_options.onDrop)
                m_options.onDrop(urls);
        });
    // m_dragging is false already, but this call gives the icon its first pixmap and the text its
    // first colour.
    setDragging(false);
}

void FileDropArea::addBelow(QWidget *view)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The last item is the bottom stretch and must stay last: with two stretches, icon and text
    // the count is 4, so the first view goes in at index 3.
    column->insertWidget(column->count() - 1, view, 0, Qt::AlignHCenter);
}

void FileDropArea::setDragging(bool dragging)
{
    m_dragging = dragging;
    const QColor colour = dragging ? Style::indigoAccent : Style::grey;
    m_icon->setPixmap(commonIcon(m_options.icon, colour).pixmap(m_options.iconSize, m_options.iconSize));
    m_text->setColor(colour);
}
