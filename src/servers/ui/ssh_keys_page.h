#pragma once

#include "common/lists/card_list_body.h"
#include "common/lists/record_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>


// The SSH key pairs screen ("/site/rsa", "RSA密钥对"): the pairs as cards; a tap on a card
// renames it and shows its keys, the card's menu deletes it, the header's add button imports
// or generates a new pair.
class SshKeysPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SshKeysPage)

public:
    explicit SshKeysPage(QWidget *parent = nullptr);
    ~SshKeysPage() override;

    const QJsonArray &keyPairs() const { return m_pairs.all(); }
    TileGrid *grid() const { return m_body->grid(); }

private:
    QCoro::Task<> load();
    QCoro::Task<> addPair();
    QCoro::Task<> editPair(qint64 id);
    QCoro::Task<> deletePair(qint64 id);
    QWidget *makeCard(const QJsonObject &pair);
    void redraw();

    RecordList m_pairs;
    CardListBody *m_body = nullptr;
};
