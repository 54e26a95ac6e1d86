/*
 * Edits an SSH key pair or adds one, either by importing a private key or by having the back-end
 * generate both keys. m_mode decides which group of rows is visible, how the fields are checked
 * and which keys are saved. Generated or existing keys live in m_madeKeys, apart from the text
 * typed for an import, so switching modes loses neither. generate() fills m_madeKeys and redraw()
 * shows it; submit() copies the name and the keys of the current mode into m_form, saves it and
 * closes the dialog with the stored pair.
 */
#include "servers/ui/ssh_key_dialog.h"

#include "base/json_read.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/ssh_key_requests.h"
#include "common/dialogs/dialog_parts.h"
#include "servers/ui/secret_text_box.h"
#include "common/forms/toggle_tabs.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using SshKeyForm::Mode;

namespace {
// Tab values: the tab callback turns them into a mode, and redraw() turns the mode back into a
// tab.
const QString kImport = QStringLiteral("import");
const QString kMake = QStringLiteral("make");
constexpr int kContentWidth = 430;
constexpr int kContentHeight = 390;

TextLabel *rowLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextRole(QStringLiteral("fieldLabel"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    return label;
}
} // namespace

// Each initialiser uses the members before it, so m_edit, m_form, m_mode and m_madeKeys have to be
// declared in this order. Only an id above 0 means an edit; otherwise the given pair is ignored in
// favour of a new form. m_madeKeys starts with the form's own keys, so an existing pair can be
// shown and saved without generating anything.
SshKeyDialog::SshKeyDialog(const QJsonObject &pair, QWidget *parent)
    : DialogLayer(parent), m_edit(JsonRead::integer(pair.value(QStringLiteral("id")), 0) > 0),
      m_form(m_edit ? pair : SshKeyForm::newForm()), m_mode(SshKeyForm::initialMode(m_form)),
      m_madeKeys(SshKeyForm::withGeneratedKeys({},
                                               JsonRead::text(m_form.value(QStringLiteral("private_key"))),
                                               JsonRead::text(m_form.value(QStringLiteral("public_key")))))
{
    setObjectName(QStringLiteral("sshKeyDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        DialogParts::titleRow(this, m_edit ? QStringLiteral("编辑密钥对") : QStringLiteral("添加密钥对")));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("sshKeyDialogContent"));
    // The padding is added on top, which leaves the full 430 for the fields.
    content->setFixedWidth(kContentWidth + UiHelpers::dialogContentPadding.left() +
                           UiHelpers::dialogContentPadding.right());
    content->setMinimumHeight(kContentHeight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(8);
    outer->addWidget(content);

    column->addWidget(rowLabel(QStringLiteral("名称")));
    m_name = new TextInput({
        .hint = QStringLiteral("备注个名称方便区分"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("name")); },
    });
    m_name->setObjectName(QStringLiteral("nameInput"));
    column->addWidget(m_name);

    // An edit has no tabs and so stays in the mode chosen from its record; redraw() has to allow
    // for the missing tabs.
    if (!m_edit) {
        column->addWidget(rowLabel(QStringLiteral("添加方式")));
        m_modeTabs =
            new ToggleTabs({{kImport, QStringLiteral("导入密钥对")}, {kMake, QStringLiteral("生成密钥对")}},
                           kImport, [this](const QString &value) {
                               // Choosing this tab requests a pair right away; generate() switches
                               // the mode itself.
                               if (value == kMake)
                                   generate();
                               else
                                   setMode(Mode::Import);
                           });
        m_modeTabs->setObjectName(QStringLiteral("addModeTabs"));
        column->addWidget(m_modeTabs);
    }

    // Both groups are built up front and redraw() shows one of them, so refusal() and submit() can
    // read the import field in either mode.
    m_importRows = new QWidget(content);
    auto *importColumn = new QVBoxLayout(m_importRows);
    importColumn->setContentsMargins(0, 0, 0, 0);
    importColumn->setSpacing(8);
    importColumn->addWidget(rowLabel(QStringLiteral("RSA私钥")));
    m_importKey = new SecretTextBox({
        .hint = QStringLiteral("请输入和服务器配对的RSA私钥"),
        .valueCheck = [this](const QString &) { return refusal(QStringLiteral("private_key")); },
    });
    m_importKey->setObjectName(QStringLiteral("importKeyInput"));
    importColumn->addWidget(m_importKey);
    column->addWidget(m_importRows);

    m_makeRows = new QWidget(content);
    auto *makeColumn = new QVBoxLayout(m_makeRows);
    makeColumn->setContentsMargins(0, 0, 0, 0);
    makeColumn->setSpacing(8);
    makeColumn->addWidget(rowLabel(QStringLiteral("RSA私钥")));
    m_privateKey = new SecretTextBox({
        .hint = QStringLiteral("暂无SSH私钥"),
        .readOnly = true,
        .onTap =
            [this] {
                // Copies the text on display, while submit() takes the private key from
                // m_madeKeys.
                DialogParts::copyText(m_privateKey->text(), QStringLiteral("RSA私钥已成功复制到粘贴板"));
            },
    });
    m_privateKey->setObjectName(QStringLiteral("privateKeyField"));
    makeColumn->addWidget(m_privateKey);
    makeColumn->addWidget(rowLabel(QStringLiteral("RSA公钥")));
    m_publicKey = new TextInput({
        .hint = QStringLiteral("没有导入RSA公钥"),
        .readOnly = true,
        .maxLines = 3,
        .onTap =
            [this] {
                // Taken from m_madeKeys, not from the field, so the copied key is the stored value
                // whatever the field displays.
                DialogParts::copyText(JsonRead::text(m_madeKeys.value(QStringLiteral("public_key"))),
                                      QStringLiteral("RSA公钥已成功复制到粘贴板"));
            },
        .keepText = false,
    });
    m_publicKey->setObjectName(QStringLiteral("publicKeyField"));
    makeColumn->addWidget(m_publicKey);
    TextLabel *note = UiHelpers::smallWrapText(QStringLiteral("点击文本框复制RSA公钥到阿里云或腾讯云后台"));
    note->setObjectName(QStringLiteral("copyNote"));
    makeColumn->addWidget(note);
    column->addWidget(m_makeRows);
    column->addStretch(1);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    // Closes without a result, which tells the caller that nothing was saved.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                          QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, &SshKeyDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, submitButton}));
    // Comes last because redraw() uses the widgets of both groups.
    redraw();
}

// Checks the whole form as the current mode requires and picks the first message for this field.
// It reads the inputs directly, so the value handed to the check callbacks is not needed. No value
// means the field is accepted.
std::optional<QString> SshKeyDialog::refusal(const QString &field) const
{
    for (const FieldRefusal &refused : SshKeyForm::check(m_name->text(), m_importKey->text(), m_mode)) {
        if (refused.field == field)
            return refused.message;
    }
    return std::nullopt;
}

void SshKeyDialog::setMode(Mode mode)
{
    m_mode = mode;
    redraw();
}

void SshKeyDialog::redraw()
{
    // Keeps the tabs in step when the mode was set from code.
    if (m_modeTabs)
        m_modeTabs->setCurrent(m_mode == Mode::Make ? kMake : kImport);
    m_importRows->setVisible(m_mode == Mode::Import);
    m_makeRows->setVisible(m_mode == Mode::Make);
    m_privateKey->setText(SshKeyForm::shownPrivateKey(m_madeKeys));
    m_publicKey->setInitialText(JsonRead::text(m_madeKeys.value(QStringLiteral("public_key"))));
}

QCoro::Task<> SshKeyDialog::generate()
{
    QPointer self(this);
    // Switches before the request, so the rows for the result are visible during the wait. If the
    // request fails, the mode stays and the earlier keys are kept.
    setMode(Mode::Make);
    showStatusToastFor(this, QStringLiteral("正在生成密钥对"));
    const BackendReply reply = co_await makeRsaKeyPair();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    m_madeKeys = SshKeyForm::withGeneratedKeys(m_madeKeys, reply.text(QStringLiteral("private_key")),
                                               reply.text(QStringLiteral("public_key")));
    dismissStatusToast();
    redraw();
}

QCoro::Task<> SshKeyDialog::submit()
{
    QPointer self(this);
    // The import field is validated even while hidden; refusal() passes the mode on, and that
    // decides whether its content counts.
    if (!FormValidator{m_name, m_importKey->input()}.validate())
        co_return;
    // The other fields of m_form, such as the id of an edited pair, are sent along unchanged. Name
    // and keys are written anew on each submit, so a retry after a failure carries nothing over
    // from the other mode.
    m_form.insert(QStringLiteral("name"), m_name->text());
    if (m_mode == Mode::Import) {
        // An imported key goes alone: a public key generated before belongs to another pair.
        m_form.insert(QStringLiteral("private_key"), m_importKey->text());
        m_form.insert(QStringLiteral("public_key"), QString());
    } else {
        // The generated (or the existing) pair, as the back-end sent it.
        m_form.insert(QStringLiteral("private_key"), m_madeKeys.value(QStringLiteral("private_key")));
        m_form.insert(QStringLiteral("public_key"), m_madeKeys.value(QStringLiteral("public_key")));
    }
    showStatusToastFor(this, QStringLiteral("正在保存密钥对"));
    const BackendReply reply = co_await saveSshKey(m_form);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        // The dialog stays open with its input, ready for another try.
        co_return;
    }
    dismissStatusToast();
    // The dialog may have been closed during the save, and it must not finish a second time.
    if (!isFinished())
        finish(reply.object(QStringLiteral("ssh")));
}
