/*
 * Shows one button per choice that SslState offers and closes with the number behind the one
 * clicked. Most buttons finish the dialog directly; the Cloudflare one first opens an account
 * picker, and the account id picked there becomes the result. openHttpsChoiceDialog() wraps this
 * for callers: it builds the state, waits for the dialog and filters the answer.
 */
#include "sites/ui/https_choice_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 440;

QString objectNameOf(SslState::Choice::Kind kind)
{
    // Has no default case, so a compiler can point out a kind added to the enum but not handled
    // here. The empty string after the switch is for a value outside the enum.
    switch (kind) {
    case SslState::Choice::Kind::Automatic:
        return QStringLiteral("sslAutomaticButton");
    case SslState::Choice::Kind::Cloudflare:
        return QStringLiteral("sslCloudflareButton");
    case SslState::Choice::Kind::ZeroSsl:
        return QStringLiteral("sslZeroSslButton");
    case SslState::Choice::Kind::LetsEncrypt:
        return QStringLiteral("sslLetsEncryptButton");
    case SslState::Choice::Kind::Close:
        return QStringLiteral("sslCloseButton");
    }
    return {};
}

QWidget *noteRow(const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *dot = new QWidget;
    dot->setObjectName(QStringLiteral("httpsNoteDot"));
    dot->setFixedSize(4, 4);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    auto *label = new TextLabel(text);
    label->setObjectName(QStringLiteral("httpsNote"));
    label->setTextRole(QStringLiteral("httpsNote"));
    label->setColor(Style::grey);
    layout->addWidget(label, 1);
    return row;
}
} // namespace

HttpsChoiceDialog::HttpsChoiceDialog(SslState state, QWidget *parent) : DialogLayer(parent), m_state(state)
{
    setObjectName(QStringLiteral("httpsChoiceDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, m_state.dialogTitle(),
                                                    QStringLiteral("httpsChoiceContent"), kContentWidth);
    column->setSpacing(4);
    for (const QString &note : SslState::dialogNotes())
        column->addWidget(noteRow(note));
    column->addSpacing(14);

    for (const SslState::Choice &choice : m_state.choices()) {
        auto *button = new QPushButton(choice.text);
        button->setObjectName(objectNameOf(choice.kind));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("httpsChoice", true);
        button->setProperty("lastUsed", choice.lastUsed);
        if (choice.kind == SslState::Choice::Kind::Close)
            button->setProperty("buttonRole", QStringLiteral("danger"));
        // Copied out of the loop variable, because the click handlers run long after the loop and
        // its reference to the choice have ended.
        const qint64 result = choice.result;
        // For Cloudflare the result is no answer yet, only the account to preselect in the picker.
        if (choice.kind == SslState::Choice::Kind::Cloudflare)
            connect(button, &QPushButton::clicked, this, [this, result] { pickCloudflare(result); });
        else
            connect(button, &QPushButton::clicked, this, [this, result] {
                if (!isFinished())
                    finish(QJsonValue(result));
            });
        column->addWidget(button);
        column->addSpacing(6);
    }
}

QCoro::Task<> HttpsChoiceDialog::pickCloudflare(qint64 preselected)
{
    QPointer self(this);
    // A second click while the picker is open is dropped, so there is one picker at a time.
    if (m_picking)
        co_return;
    m_picking = true;
    // Only ids above 0 name an account. With 7 the picker gets 7; with 0 or a negative value it
    // gets Undefined, meaning no preselection.
    const QJsonValue value = preselected > 0 ? QJsonValue(preselected) : QJsonValue(QJsonValue::Undefined);
    const std::optional<qint64> account = co_await DialogLauncher::pickCloudflareAccount(QPointer<QWidget>(this), value);
    if (!self)
        co_return;
    // Cleared whatever the picker returned: when the user backs out, this dialog stays open and
    // the button has to work again.
    m_picking = false;
    // An id of 0 or below must not pass as an account, since those numbers stand for the other
    // choices.
    if (account && *account > 0 && !isFinished())
        finish(QJsonValue(*account));
}

QCoro::Task<std::optional<qint64>> openHttpsChoiceDialog(bool ssl, qint64 sslAuto)
{
    SslState state;
    state.ssl = ssl;
    state.ssl_auto = sslAuto;
    auto *dialog = new HttpsChoiceDialog(state);
    const QJsonValue result = co_await showDialog(dialog);
    // A dialog closed without a choice gives no integer here, which keeps it apart from 0, a real
    // choice that switches HTTPS off.
    const std::optional<qint64> choice = JsonRead::integer(result);
    if (!choice)
        co_return std::nullopt;
    // Switching off is offered only while HTTPS is on.
    if (*choice == SslState::none && !ssl)
        co_return std::nullopt;
    co_return choice;
}
