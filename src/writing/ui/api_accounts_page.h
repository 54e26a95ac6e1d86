#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class FlowLayout;

// The AI and translation accounts ("/api", "接口设置"): every account the back-end keeps as a
// card, in three sections by the kind of work ("文本生成", "图片生成", "翻译"). A card opens the
// account dialog to configure, edit, add or delete accounts.
class ApiAccountsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiAccountsPage)

public:
    explicit ApiAccountsPage(QWidget *parent = nullptr);
    ~ApiAccountsPage() override;

    const QJsonArray &accounts() const { return m_accounts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Opening { Add, Edit, Cover };

    QCoro::Task<> load();
    // Opens the account dialog on one entry of the list (a key of m_entries).
    QCoro::Task<> openAccount(quint64 entry, Opening opening);
    void redraw();

    QJsonArray m_accounts;
    // A key per entry of m_accounts, in its order: new keys for every list loaded or account added.
    QList<quint64> m_entries;
    quint64 m_lastEntry = 0;
    QWidget *m_content = nullptr;
    QWidget *m_column = nullptr;
    FlowLayout *m_textCards = nullptr;
    FlowLayout *m_imageCards = nullptr;
    FlowLayout *m_translationCards = nullptr;
};
