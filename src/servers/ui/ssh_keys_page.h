#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class CardGrid;
class EmptyStateView;
class QScrollArea;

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

    const QJsonArray &keyPairs() const { return m_pairs; }
    CardGrid *grid() const { return m_grid; }

private:
    QCoro::Task<> load();
    QCoro::Task<> addPair();
    QCoro::Task<> editPair(qint64 id);
    QCoro::Task<> deletePair(qint64 id);
    QWidget *makeCard(const QJsonObject &pair);
    QJsonObject row(qint64 id) const;
    void redraw();

    QJsonArray m_pairs;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    CardGrid *m_grid = nullptr;
};
