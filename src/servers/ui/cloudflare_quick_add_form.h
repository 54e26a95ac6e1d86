#pragma once

#include <QCoroTask>
#include <QWidget>

class TextInput;

// The small form the Cloudflare account picker shows while no account exists: the e-mail, the
// Global API key (hidden until shown), the link to the provider's API-token page and "提交".
// A successful save closes the list dialog around it with the saved account.
class CloudflareQuickAddForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloudflareQuickAddForm)

public:
    explicit CloudflareQuickAddForm(QWidget *parent = nullptr);

    TextInput *accountInput() const { return m_account; }
    TextInput *keyInput() const { return m_key; }

private:
    QCoro::Task<> submit();

    TextInput *m_account = nullptr;
    TextInput *m_key = nullptr;
};
