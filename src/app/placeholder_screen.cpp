#include "app/placeholder_screen.h"

#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/placeholder_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_routeName(routeName), m_arguments(arguments)
{
    setObjectName(QStringLiteral("placeholderScreen"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("placeholderBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(30, 20, 30, 30);
    layout->setSpacing(12);

    auto *notice = new QLabel(QStringLiteral("此页面尚未完成"), body);
    notice->setObjectName(QStringLiteral("placeholderNotice"));
    layout->addWidget(notice);

    auto *name = new QLabel(routeName, body);
    name->setObjectName(QStringLiteral("routeName"));
    // Plain text keeps QLabel from guessing that a name with markup in it is rich text.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    auto *view = new QPlainTextEdit(body);
    view->setObjectName(QStringLiteral("routeArguments"));
    view->setReadOnly(true);
    view->setPlainText(PlaceholderDialog::argumentKeysText(arguments));
    layout->addWidget(view, 1);

    // Shown in the frame like every screen: titled by its arguments' title, else by the route.
    const QString title = JsonRead::text(arguments.value(QStringLiteral("title")));
    // An empty title falls back to the route, so "/api" without a title is headed "/api". A
    // missing hide_back_button leaves the back button visible.
    m_frame = new PageFrame(body, {.title = title.isEmpty() ? routeName : title,
                                   .hideBackButton = JsonRead::boolean(
                                       arguments.value(QStringLiteral("hide_back_button")), false)});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The frame was made without a parent; adding it to this layout makes it a child of the
    // screen.
    outer->addWidget(m_frame);
}
