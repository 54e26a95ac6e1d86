/*
 * Adds or edits one server: a form of connection fields, a choice of login by password or key
 * pair, and a choice of panel to install. State is split in two. The typed values live in the
 * widgets and are gathered by input(), while m_form holds the record to send, including the panel
 * choice, and m_mode the login mode. Changes to the mode, the panel or the key list end in
 * redraw(), which brings the widgets in line with that state. submit() merges both parts, saves,
 * and finishes with the host the back-end returns; key pairs load in the background after
 * construction.
 */
#include "servers/ui/server_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/host_requests.h"
#include "servers/ssh_key_requests.h"
#include "common/dialogs/dialog_parts.h"
#include "servers/ui/panel_binding_dialog.h"
#include "servers/ui/servers_icons.h"
#include "common/forms/toggle_tabs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using ServerForm::LoginMode;

namespace {
const QString kPasswordMode = QStringLiteral("pwd");
const QString kKeyMode = QStringLiteral("ssh");
constexpr int kLabelWidth = 80;
constexpr int kFieldWidth = 400;

// Lays out one labelled line of the form. The field takes the remaining width, and beside, when
// given, keeps its own size at the right end.
QWidget *formRow(const QString &label, QWidget *field, QWidget *beside = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(DialogParts::fieldLabel(label, kLabelWidth), 0, Qt::AlignVCenter);
    layout->addWidget(field, 1);
    if (beside)
        layout->addWidget(beside, 0, Qt::AlignVCenter);
    return row;
}

// Turns a key pair id into the dropdown's value: 7 becomes "7", while 0 or less becomes an empty
// string, meaning nothing is chosen. input() reverses this, as toLongLong() gives 0 for an empty
// string.
QString idText(qint64 id)
{
    return id > 0 ? QString::number(id) : QString();
}
} // namespace

// An empty host means a new server, anything else an edit. The initializers build on one another,
// m_form on m_edit and m_mode on both, so the members have to be declared in that order.
ServerDialog::ServerDialog(const QJsonObject &host, QWidget *parent)
    : DialogLayer(parent), m_edit(!host.isEmpty()),
      m_form(m_edit ? ServerForm::editForm(host) : ServerForm::newForm()),
      m_mode(m_edit ? ServerForm::initialMode(m_form) : LoginMode::Password)
{
    setObjectName(QStringLiteral("serverDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        DialogParts::titleRow(this, m_edit ? QStringLiteral("编辑服务器") : QStringLiteral("添加服务器")));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("serverDialogContent"));
    // The 10 is the spacing formRow() puts between label and field, so a row without a neighbour
    // gets 80 + 10 + 400 = 490 pixels inside the padding.
    content->setFixedWidth(kLabelWidth + kFieldWidth + 10 + UiHelpers::dialogContentPadding.left() +
                           UiHelpers::dialogContentPadding.right());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(12);
    outer->addWidget(content);

    // The checks of this and the following inputs go through refusal(), which reads every field by
    // way of input(). None of them may run until the constructor has created all the inputs.
    m_name = new TextInput({
        .hint = QStringLiteral("输入服务器IP"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("name")); },
    });
    m_name->setObjectName(QStringLiteral("nameInput"));
    m_port = new TextInput({
        .hint = QStringLiteral("端口"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("port"))),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("port")); },
    });
    m_port->setObjectName(QStringLiteral("portInput"));
    m_port->setFixedWidth(90);
    column->addWidget(formRow(QStringLiteral("服务器IP"), m_name, m_port));

    m_user = new TextInput({
        .hint = QStringLiteral("输入SSH账号"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("user"))),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("user")); },
    });
    m_user->setObjectName(QStringLiteral("userInput"));
    column->addWidget(formRow(QStringLiteral("SSH账号"), m_user));

    m_modeTabs =
        new ToggleTabs({{kPasswordMode, QStringLiteral("密码验证")}, {kKeyMode, QStringLiteral("密钥验证")}},
                       m_mode == LoginMode::KeyPair ? kKeyMode : kPasswordMode, [this](const QString &value) {
                           setMode(value == kKeyMode ? LoginMode::KeyPair : LoginMode::Password);
                       });
    m_modeTabs->setObjectName(QStringLiteral("loginModeTabs"));
    column->addWidget(formRow(QStringLiteral("验证方式"), m_modeTabs));

    m_password = new TextInput({
        .hint = QStringLiteral("请输入SSH密码"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("password"))),
        .hiddenText = true,
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("password")); },
    });
    m_password->setObjectName(QStringLiteral("passwordInput"));
    // The row is kept as a member because redraw() hides label and field together; the same goes
    // for the key row.
    m_passwordRow = formRow(QStringLiteral("密码"), m_password);
    column->addWidget(m_passwordRow);

    const qint64 sshId = JsonRead::integer(m_form.value(QStringLiteral("ssh_id")), 0);
    // The list is still empty here. The stored id is given as the selected value, and
    // loadKeyPairs() falls back to the form's ssh_id if the dropdown reports none once the entries
    // arrive.
    m_keyPair = new DropdownSelect({
        .hint = QStringLiteral("暂无密钥请先创建密钥对"),
        .selectedValue = idText(sshId),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("ssh_id")); },
    });
    m_keyPair->setObjectName(QStringLiteral("keyPairSelect"));
    QPushButton *create = DialogParts::actionButton(QStringLiteral("创建密钥对"), QStringLiteral("primary"),
                                                    QStringLiteral("createKeyPairButton"));
    connect(create, &QPushButton::clicked, this, &ServerDialog::createKeyPair);
    m_keyRow = formRow(QStringLiteral("密钥对"), m_keyPair, create);
    column->addWidget(m_keyRow);

    m_alias = new TextInput({
        .hint = QStringLiteral("给服务器设置个别名便于记忆，可为空"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("alias"))),
    });
    m_alias->setObjectName(QStringLiteral("aliasInput"));
    column->addWidget(formRow(QStringLiteral("别名"), m_alias));

    auto *panels = new QWidget;
    panels->setObjectName(QStringLiteral("panelChoices"));
    auto *panelRow = new QHBoxLayout(panels);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(18);
    const QList<std::pair<QString, QString>> choices{{ServerForm::panelBt, QStringLiteral("宝塔中文版")},
                                                     {ServerForm::panelAaPanel, QStringLiteral("宝塔海外版")},
                                                     {ServerForm::panelInstalled, QStringLiteral("已安装")}};
    const QString panelName = JsonRead::text(m_form.value(QStringLiteral("panel_name")));
    for (const auto &[value, label] : choices) {
        auto *text = new TextLabel(label);
        text->setTextRole(QStringLiteral("plain"));
        text->setColor(Style::text87);
        // A plain copy for the lambda to capture, since capturing a structured binding is not
        // possible in every C++ standard. It also outlives the local choices list.
        const QString panel = value;
        // When editing, the boxes show the stored panel but cannot be changed; only a new server
        // offers the choice.
        auto *box = new LabelledCheckbox({
            .value = panelName == value,
            .label = text,
            .onChange = [this, panel](bool ticked) { choosePanel(panel, ticked); },
            .disabled = m_edit,
        });
        box->setObjectName(QStringLiteral("panel_") + value);
        panelRow->addWidget(box);
        // Remembered with its value so that redraw() can set every box from panel_name.
        m_panels.append({value, box});
    }
    auto *info = new QLabel;
    info->setObjectName(QStringLiteral("panelInfoIcon"));
    info->setPixmap(serversIcon(QStringLiteral("info")).pixmap(18, 18));
    info->setToolTip(QStringLiteral("自动检测，已安装了宝塔面板不会再次安装。"));
    panelRow->addWidget(info);
    panelRow->addStretch(1);
    column->addWidget(formRow(QStringLiteral("安装面板"), panels));

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                         QStringLiteral("submitButton"));
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &ServerDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, m_submit}));

    // Both the password and the key pair are listed, though only one is visible at a time. The
    // mode travels with input(), so the form check can tell which login is in use.
    m_validator = FormValidator{m_name, m_port, m_user, m_password, m_keyPair, m_alias};
    // Both login rows exist by now, and this first call hides the one that does not fit m_mode.
    redraw();
    // Must come last: the coroutine runs at once up to its first wait and uses the widgets built
    // above. Nobody awaits it, so the dialog can be used while the list loads.
    loadKeyPairs();
}

// A snapshot of what is typed right now. The panel choice and the account name are not part of it;
// they are kept in m_form only.
ServerForm::Input ServerDialog::input() const
{
    return ServerForm::Input{
        .name = m_name->text(),
        .port = m_port->text(),
        .user = m_user->text(),
        .password = m_password->text(),
        .sshId = m_keyPair->value().toLongLong(),
        .alias = m_alias->text(),
        .mode = m_mode,
    };
}

// Checks the whole form each time and returns the first refusal of the given field, so the answer
// always reflects the current mode and the other fields. nullopt means the field is accepted.
std::optional<QString> ServerDialog::refusal(const QString &field) const
{
    for (const FieldRefusal &refused : ServerForm::check(input())) {
        if (refused.field == field)
            return refused.message;
    }
    return std::nullopt;
}

void ServerDialog::setMode(LoginMode mode)
{
    m_mode = mode;
    redraw();
}

void ServerDialog::choosePanel(const QString &panel, bool ticked)
{
    // withPanelChoice() decides what a tick or untick does to the form. The redraw then sets all
    // boxes from the result, including the one just clicked, so ticking another panel clears the
    // former one.
    m_form = ServerForm::withPanelChoice(m_form, panel, ticked);
    redraw();
}

// Sets tabs, rows, placeholder and panel boxes from m_mode, m_keyPairs and m_form. It reads
// nothing back from the widgets, so the state has to be changed before it is called.
void ServerDialog::redraw()
{
    m_modeTabs->setCurrent(m_mode == LoginMode::KeyPair ? kKeyMode : kPasswordMode);
    m_passwordRow->setVisible(m_mode == LoginMode::Password);
    m_keyRow->setVisible(m_mode == LoginMode::KeyPair);
    // The wording tells an empty list, where a key pair must first be created, from a list in
    // which nothing has been chosen yet.
    m_keyPair->comboBox()->setPlaceholderText(m_keyPairs.isEmpty() ? QStringLiteral("暂无密钥请先创建密钥对")
                                                                   : QStringLiteral("请选择SSH密钥"));
    const QString panelName = JsonRead::text(m_form.value(QStringLiteral("panel_name")));
    for (const auto &[value, box] : std::as_const(m_panels))
        box->setValue(panelName == value);
}

// Fills the key pair dropdown from the back-end. On failure the message is shown and the present
// entries stay; the redraw follows either way. The dialog may be gone after the wait, hence the
// test of self.
QCoro::Task<> ServerDialog::loadKeyPairs()
{
    QPointer self(this);
    const BackendReply reply = co_await searchSshKeys();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
    } else {
        m_keyPairs = reply.records(QStringLiteral("ssh_list"));
        // A choice the user made while the list loaded stands.
        QString chosen = m_keyPair->value();
        // With nothing chosen in the dropdown, the form's ssh_id decides: 7 selects "7", and a
        // missing or zero id leaves the selection empty.
        if (chosen.isEmpty())
            chosen = idText(JsonRead::integer(m_form.value(QStringLiteral("ssh_id")), 0));
        m_keyPair->setEntries(m_keyPairs, chosen);
    }
    redraw();
}

// Opens the key dialog and, when it yields a pair, adds that pair to the list and selects it
// without fetching the list again. Closing it without a pair changes nothing, and neither does a
// result arriving after this dialog has finished.
QCoro::Task<> ServerDialog::createKeyPair()
{
    QPointer self(this);
    const std::optional<QJsonObject> pair = co_await DialogLauncher::openSshKeyDialog();
    if (!self || isFinished() || !pair)
        co_return;
    m_keyPairs.append(*pair);
    const qint64 id = JsonRead::integer(pair->value(QStringLiteral("id")), 0);
    // Kept in the form as well as in the dropdown, because loadKeyPairs() falls back to this id.
    m_form.insert(QStringLiteral("ssh_id"), id);
    m_keyPair->setEntries(m_keyPairs, idText(id));
    redraw();
}

// Validates, saves and closes the dialog with the saved host. A refusal leaves it open with the
// fields as typed. After each wait self is tested first, then isFinished() where the dialog is
// about to be used, since it may be closed without being destroyed yet.
QCoro::Task<> ServerDialog::submit()
{
    QPointer self(this);
    // Repeats only after the user has bound a panel vendor account (code -10).
    while (true) {
        if (!m_validator.validate())
            co_return;
        // Each round reads the fields again and builds on the current m_form, which carries what
        // input() lacks: the panel choice and, in a repeated round, bt_username.
        m_form = ServerForm::applied(m_form, input());
        showStatusToastFor(this, m_edit ? QStringLiteral("提交修改") : QStringLiteral("添加服务器"));
        const BackendReply reply = co_await saveHost(m_form);
        if (!self)
            co_return;
        if (reply.ok()) {
            dismissStatusToast();
            if (!isFinished())
                finish(reply.object(QStringLiteral("host")));
            co_return;
        }
        // A closed dialog does not open the binding alert, even for code -10; the message is shown
        // instead.
        if (reply.code() != -10 || isFinished()) {
            showErrorToast(reply.msg());
            co_return;
        }
        dismissStatusToast();
        // Called without a host id, so the account is checked and saved but not yet bound to a
        // server. Passing this as the context closes the alert if the dialog is destroyed
        // meanwhile. An empty account means the user cancelled, which ends the attempt but leaves
        // the form open.
        const QJsonObject account = co_await bindPanelAccount(this);
        if (!self || isFinished() || account.isEmpty())
            co_return;
        // Only the name goes into the form, not the password. The loop then saves again: a first
        // reply of -10, a successful binding, and a second saveHost() that carries bt_username.
        m_form.insert(QStringLiteral("bt_username"), account.value(QStringLiteral("username")));
    }
}
