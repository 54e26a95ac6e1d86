#include "app/placeholder_screen.h"

#include "app/navigation.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_routeName(routeName), m_arguments(arguments)
{
    setObjectName(QStringLiteral("placeholderScreen"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(12);

    auto *notice = new QLabel(QStringLiteral("此页面尚未完成"), this);
    notice->setObjectName(QStringLiteral("placeholderNotice"));
    layout->addWidget(notice);

    auto *name = new QLabel(routeName, this);
    name->setObjectName(QStringLiteral("routeName"));
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    auto *view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("routeArguments"));
    view->setReadOnly(true);
    view->setPlainText(arguments.isEmpty() ? QStringLiteral("（无参数）")
                                           : QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Indented)));
    layout->addWidget(view, 1);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [] { closeRoute(); });
    layout->addWidget(back, 0, Qt::AlignLeft);
}
