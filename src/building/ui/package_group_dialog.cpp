/*
 * Edits one package group in a modal form and sends the result to the back-end. The constructor
 * builds the fields from m_form, and the fields write back into it: the name through its value
 * check, the ticks through toggle. submit therefore validates first and then reads everything from
 * m_form, not from the widgets. Deleting takes two steps, confirmDelete asking and deleteConfirmed
 * sending the request. The dialog finishes with a result only after a successful reply, so a
 * failed request leaves the user's input on screen.
 */
#include "building/ui/package_group_dialog.h"

#include "base/json_read.h"
#include "building/package_requests.h"
#include "common/dialogs/dialog_parts.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 400;
constexpr int kContentHeight = 500;
} // namespace

// An id above 0 selects edit mode. The mode is fixed here and decides the title and whether the
// first button deletes or cancels.
PackageGroupDialog::PackageGroupDialog(const QJsonObject &form, const QJsonArray &localPackages, QWidget *parent)
    : DialogLayer(parent), m_edit(JsonRead::integer(form.value(QStringLiteral("id")), 0) > 0), m_form(form)
{
    setObjectName(QStringLiteral("packageGroupDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(DialogParts::titleRow(this, m_edit ? QStringLiteral("修改分组") : QStringLiteral("创建分组")));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("packageGroupContent"));
    content->setFixedSize(kContentWidth + UiHelpers::dialogContentPadding.left() +
                              UiHelpers::dialogContentPadding.right(),
                          kContentHeight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(8);
    outer->addWidget(content);

    column->addWidget(DialogParts::fieldLabel(QStringLiteral("分组名称")));
    // The value check also stores the name: a text that passes is written to m_form, an empty one
    // is refused and leaves the previous name there. Until validation runs, m_form may hold an
    // older name than the input shows.
    m_name = new TextInput({
        .hint = QStringLiteral("分组名称"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("请输入分组名称");
            m_form.insert(QStringLiteral("name"), text);
            return std::nullopt;
        },
    });
    m_name->setObjectName(QStringLiteral("groupNameInput"));
    column->addWidget(m_name);

    column->addWidget(DialogParts::fieldLabel(QStringLiteral("站包")));
    // Without local packages there is nothing to tick, yet the md5s already in the form stay and
    // are still submitted.
    if (localPackages.isEmpty()) {
        auto *empty = new EmptyStateView(QStringLiteral("暂无本地站包，请先生成本地站包。"));
        empty->setObjectName(QStringLiteral("noLocalPackages"));
        column->addWidget(empty, 1);
    } else {
        auto *rows = new QWidget;
        rows->setObjectName(QStringLiteral("groupPackageRows"));
        auto *rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(0, 0, 6, 0);
        rowColumn->setSpacing(10);
        // Read once before the loop, since each call to md5s() builds a new list from the form.
        const QStringList chosen = md5s();
        for (const QJsonValue &value : localPackages) {
            const QJsonObject package = value.toObject();
            const QString md5 = JsonRead::text(package.value(QStringLiteral("md5")));
            TextLabel *name = UiHelpers::boldText(JsonRead::text(package.value(QStringLiteral("name"))), {}, 3);
            // The handler holds its own copy of the md5, as the loop variable is gone by the time
            // the box is ticked.
            auto *box = new LabelledCheckbox({
                .value = chosen.contains(md5),
                .label = name,
                .onChange = [this, md5](bool ticked) { toggle(md5, ticked); },
            });
            box->setObjectName(QStringLiteral("groupPackageBox"));
            box->setProperty("md5", md5);
            rowColumn->addWidget(box);
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading over
        // the scroll area.
        rowColumn->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("groupPackageScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(rows);
        column->addWidget(scroll, 1);
    }

    QPushButton *first = m_edit ? DialogParts::actionButton(QStringLiteral("删除"), QStringLiteral("danger"),
                                                              QStringLiteral("deleteButton"))
                                : DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                              QStringLiteral("cancelButton"));
    // Cancel finishes without a value, which the opener can tell apart from a saved or deleted
    // group, as both of those are objects.
    if (m_edit)
        connect(first, &QPushButton::clicked, this, &PackageGroupDialog::confirmDelete);
    else
        connect(first, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                            QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, &PackageGroupDialog::submit);
    column->addWidget(DialogParts::buttonRow({first, submitButton}));
}

// The form is the only store of the selection; md5s without a row in the local list are included
// too.
QStringList PackageGroupDialog::md5s() const
{
    return JsonRead::textList(m_form.value(QStringLiteral("md5s")));
}

// Removing before adding keeps an md5 from appearing twice. The order follows the ticking: from
// [a, b, c], unticking b gives [a, c] and ticking it again gives [a, c, b].
void PackageGroupDialog::toggle(const QString &md5, bool ticked)
{
    QStringList list = md5s();
    list.removeAll(md5);
    if (ticked)
        list.append(md5);
    m_form.insert(QStringLiteral("md5s"), QJsonArray::fromStringList(list));
}

// Saves the group, with id 0 for a new one. Name and selection are read before the request, so
// ticks made while it runs are not part of it.
QCoro::Task<> PackageGroupDialog::submit()
{
    // The dialog can be destroyed while the reply is awaited; after the co_await no member may be
    // touched before this pointer is checked.
    QPointer self(this);
    // Must precede reading the name, because a passing check is what puts the typed text into
    // m_form.
    if (!FormValidator{m_name}.validate())
        co_return;
    const QStringList chosen = md5s();
    if (chosen.isEmpty()) {
        showInfoToast(QStringLiteral("请选择站包"));
        co_return;
    }
    showStatusToast(QStringLiteral("正在保存分组"));
    const QString name = JsonRead::text(m_form.value(QStringLiteral("name")));
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await savePackageGroup(name, chosen, id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    finish(reply.object(QStringLiteral("group")));
}

// The question shows the name held in m_form, so text typed but not yet validated does not appear
// in it.
QCoro::Task<> PackageGroupDialog::confirmDelete()
{
    const QString name = JsonRead::text(m_form.value(QStringLiteral("name")));
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除分组"),
        .message = QStringLiteral("是否删除站包分组【") + name + QStringLiteral("】？"),
        .onConfirm = [this](AlertDialog *alert) { deleteConfirmed(QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, options);
}

// Runs from the confirm button while the alert may still be open. The alert is held by a QPointer
// because it can disappear during the request independently of this dialog.
QCoro::Task<> PackageGroupDialog::deleteConfirmed(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    showStatusToast();
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await deletePackageGroup(id);
    if (!self)
        co_return;
    // On failure neither the alert nor the dialog is finished here.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The alert is finished before the dialog that it was opened from.
    if (alert)
        alert->finish(true);
    // The marker takes the place of a group object and carries no id, so the opener has to
    // remember which group it was editing.
    finish(QJsonObject{{QStringLiteral("is_del"), true}});
}
