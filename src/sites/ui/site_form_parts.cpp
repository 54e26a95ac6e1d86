/*
 * Builds the widgets that form dialogs are put together from, and draws their icons from SVG
 * resources. The widget functions return new objects without a parent, so the caller has to place
 * them in a layout or give them an owner. icon() is the one function with lasting state: a cache
 * that lives as long as the process.
 */
#include "sites/ui/site_form_parts.h"

#include "common/dialog_layer.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>

namespace SiteFormParts {

QWidget *titleRow(DialogLayer *dialog, const QString &title)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("dialogTitleRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(UiHelpers::dialogTitlePadding);
    layout->setSpacing(10);
    auto *label = new TextLabel(title);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setTextRole(QStringLiteral("dialogTitle"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The close handler holds the dialog weakly, so a click that arrives after the dialog is gone
    // does nothing.
    QPointer<DialogLayer> guard(dialog);
    layout->addWidget(UiHelpers::dialogCloseButton([guard] {
                          if (guard)
                              guard->finish();
                      }),
                      0, Qt::AlignVCenter);
    return row;
}

TextLabel *fieldLabel(const QString &text, int width)
{
    auto *label = new TextLabel(text);
    label->setTextRole(QStringLiteral("fieldLabel"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    // The width is fixed whatever the text, so labels given the same width line up the fields
    // behind them.
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton *actionButton(const QString &text, bool primary, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    if (primary)
        button->setProperty("buttonRole", QStringLiteral("primary"));
    else
        button->setProperty("primary", false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("dialogButtonRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);
    // The stretch comes before the buttons and takes the spare width, which pushes them to the
    // right in the order given.
    layout->addStretch(1);
    for (QPushButton *button : buttons)
        layout->addWidget(button);
    return row;
}

QIcon icon(const QString &name, const QColor &color)
{
    static QHash<QString, QIcon> cache;
    // Alpha is part of the key, because the same icon at two opacities yields different pixmaps.
    const QString key = name + u'|' + color.name(QColor::HexArgb);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/site_forms/icons/") + name + QStringLiteral(".svg"));
    // A missing resource gives a null icon and is not cached, so the next call tries the file
    // again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The colour goes in without alpha and the painter's opacity supplies it. For #80ff0000 the
    // SVG gets #ff0000 and is painted at 128/255, about half opacity.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QIcon drawn;
    // Rendering the vector at several sizes lets QIcon pick a close pixmap instead of scaling one
    // up.
    for (const int size : {16, 24, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter);
        painter.end();
        drawn.addPixmap(QPixmap::fromImage(image));
    }
    cache.insert(key, drawn);
    return drawn;
}

} // namespace SiteFormParts
