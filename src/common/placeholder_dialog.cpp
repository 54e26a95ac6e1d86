/*
 * Builds a simple dialog that shows a name and the argument keys, with one button that calls
 * finish(). The constructor makes the whole widget tree, and the text of the key list comes from
 * the static argumentKeysText.
 */
#include "common/placeholder_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString PlaceholderDialog::argumentKeysText(const QJsonObject &arguments)
{
    if (arguments.isEmpty())
        return QStringLiteral("（无参数）");
    // Only top-level keys are listed, and QJsonObject returns them sorted: an object written as b,
    // a gives "a", then "b".
    return arguments.keys().join(u'\n');
}

PlaceholderDialog::PlaceholderDialog(const QString &dialogName, const QJsonObject &arguments, QWidget *parent)
    : DialogLayer(parent), m_dialogName(dialogName), m_arguments(arguments)
{
    setObjectName(QStringLiteral("placeholderDialog"));
    setMinimumSize(420, 260);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);

    auto *notice = new QLabel(QStringLiteral("此对话框尚未完成"), this);
    notice->setObjectName(QStringLiteral("placeholderNotice"));
    layout->addWidget(notice);

    auto *name = new QLabel(dialogName, this);
    name->setObjectName(QStringLiteral("dialogName"));
    // Without this, QLabel guesses the format, and a name containing tags could be rendered as
    // rich text.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    auto *view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("dialogArguments"));
    view->setReadOnly(true);
    view->setPlainText(argumentKeysText(arguments));
    layout->addWidget(view, 1);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { finish(); });
    layout->addWidget(close, 0, Qt::AlignRight);
}
