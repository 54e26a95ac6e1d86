#pragma once

#include "common/lists/card_list_body.h"
#include "common/lists/record_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>


// The Cloudflare accounts screen ("/site/cdn"): the accounts as cards (name and e-mail), each
// with an edit icon that opens its dialog; the header's "新增" adds one.
class CloudflarePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloudflarePage)

public:
    explicit CloudflarePage(QWidget *parent = nullptr);
    ~CloudflarePage() override;

    const QJsonArray &accounts() const { return m_accounts.all(); }
    TileGrid *grid() const { return m_body->grid(); }

private:
    QCoro::Task<> load();
    QCoro::Task<> addAccount();
    QCoro::Task<> editAccount(qint64 id);
    QWidget *makeCard(const QJsonObject &account);
    void redraw();

    RecordList m_accounts;
    CardListBody *m_body = nullptr;
};
