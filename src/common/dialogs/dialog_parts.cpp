/*
 * Builds the common parts of a dialog as plain widgets and wires their buttons to the dialog.
 * Rows, labels and buttons are made without a parent and get an owner when the caller puts them
 * into a widget's layout, so a piece that is never placed is never deleted. Closing goes through
 * DialogLayer::finish() with no value, while deleting and submitting are left to the caller's
 * functions, which have to finish the dialog themselves.
 */
#include "common/dialogs/dialog_parts.h"

#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace DialogParts {

QWidget *titleRow(DialogLayer *dialog, const QString &title, QWidget *extra)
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
    // One line only, so a long title can't make the row higher.
    label->setMaxLines(1);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the close button to the right end.
    layout->addStretch(1);
    // The callback belongs to the button, not to the dialog, so it checks that the dialog still
    // exists before closing it.
    QPointer<DialogLayer> guard(dialog);
    QToolButton *close = UiHelpers::dialogCloseButton([guard] {
        if (guard)
            guard->finish();
    });
    layout->addWidget(close, 0, Qt::AlignVCenter);
    return row;
}

QVBoxLayout *titledColumn(DialogLayer *dialog, const QString &title, const QString &contentName,
                          int contentWidth, int height)
{
    // Installs the layout on the dialog, which must not have one yet: Qt refuses a second layout
    // on the same widget.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(titleRow(dialog, title));

    auto *content = new QWidget(dialog);
    content->setObjectName(contentName);
    const QMargins padding = UiHelpers::dialogContentPadding;
    // The width is given without the padding and the height with it. With a padding of 20 on each
    // side, a contentWidth of 400 makes the box 440 wide, while a height of 300 leaves 260 for the
    // column. A height of 0 or less lets the content decide.
    if (height > 0)
        content->setFixedSize(contentWidth + padding.left() + padding.right(), height);
    else
        content->setFixedWidth(contentWidth + padding.left() + padding.right());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(padding);
    outer->addWidget(content);
    return column;
}

TextLabel *fieldLabel(const QString &text, int width)
{
    auto *label = new TextLabel(text);
    label->setTextRole(QStringLiteral("fieldLabel"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QWidget *fieldRow(const QString &label, QWidget *field, int labelWidth)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(fieldLabel(label, labelWidth), 0, Qt::AlignVCenter);
    // The stretch factor of 1 against the label's 0 gives the field all the width the label
    // leaves.
    layout->addWidget(field, 1);
    return row;
}

QPushButton *actionButton(const QString &text, const QString &role, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    // The role is kept in dynamic properties, which style sheet selectors can match. They are set
    // before the button is first shown; changing them on a visible button needs a repolish to take
    // effect.
    if (role == u"plain")
        button->setProperty("primary", false);
    else
        button->setProperty("buttonRole", role);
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
    // The stretch comes first, so the buttons gather at the right end in the order of the list.
    layout->addStretch(1);
    for (QPushButton *button : buttons)
        layout->addWidget(button);
    return row;
}

QWidget *deleteOrCancelRow(DialogLayer *dialog, bool deletes, const std::function<void()> &onDelete,
                           const std::function<void()> &onSubmit)
{
    QPushButton *first = nullptr;
    if (deletes) {
        first = actionButton(QStringLiteral("删除"), QStringLiteral("danger"), QStringLiteral("deleteButton"));
        // With the dialog as context the connection ends when the dialog is destroyed. The
        // function is copied into it, so the caller's object may go away, but it must not be
        // empty: calling an empty std::function throws.
        QObject::connect(first, &QPushButton::clicked, dialog, onDelete);
    } else {
        first = actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
        QObject::connect(first, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    }
    QPushButton *submitButton = actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                             QStringLiteral("submitButton"));
    // This is the button that DialogLayer::keyPressEvent() clicks on Enter, so Enter runs onSubmit
    // from anywhere in the form that leaves the key unhandled.
    submitButton->setDefault(true);
    QObject::connect(submitButton, &QPushButton::clicked, dialog, onSubmit);
    return buttonRow({first, submitButton});
}

void copyText(const QString &text, const QString &message)
{
    QApplication::clipboard()->setText(text);
    showSuccessToast(message);
}

} // namespace DialogParts
