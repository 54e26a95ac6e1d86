#pragma once

#include "base/backend_reply.h"
#include "common/lists/record_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <optional>

class AlertDialog;
class CardListBody;
class HeaderSearch;
class TextLabel;
class TileGrid;

// The keyword libraries ("/keyword", "关键词库"): each library as a card with its writing
// settings (AI account, instructions, categories), its publishing settings (a schedule is
// required) and the switch of its scheduled writing and publishing ("定时写发"). A card opens
// the library's keywords; the header's search opens the keywords of every library found by the
// typed text, and "创建" adds a library. Once the first load has ended, a poll every 5 seconds
// brings each library's task message and today's count.
//
// The libraries kept here are the maps the back-end sent, with the keys the page adds itself
// (written, method); every save sends the whole map. The session token never enters them.
class KeywordGroupsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordGroupsPage)

public:
    static constexpr int pollIntervalMs = 5000;

    explicit KeywordGroupsPage(QWidget *parent = nullptr);
    ~KeywordGroupsPage() override;

    const QJsonArray &groups() const { return m_groups.all(); }
    QJsonObject group(qint64 id) const { return m_groups.row(id); }
    TileGrid *grid() const;
    // The card of a library, or none.
    QWidget *cardOf(qint64 id) const;
    bool isPollRunning() const { return m_poll.isActive(); }
    // One poll tick (skipped while the previous request runs).
    QCoro::Task<> pollTasks();

private:
    QCoro::Task<> load();
    QCoro::Task<> addGroup();
    QCoro::Task<> editGroup(qint64 id);
    QCoro::Task<> openGroup(qint64 id);
    QCoro::Task<> writingSettings(qint64 id);
    QCoro::Task<> publishingSettings(qint64 id);
    QCoro::Task<> toggleSchedule(qint64 id);
    QCoro::Task<> switchOff(qint64 id, bool clearCache, QPointer<AlertDialog> alert);
    QCoro::Task<> switchOn(qint64 id);
    // Saves the switch turned on or off (with the cache choice when switching off); on a
    // refusal the library goes back as it was. Answers whether it was saved; none when a save
    // of the switch runs already (or the page has gone).
    QCoro::Task<std::optional<bool>> saveSwitch(qint64 id, bool on, std::optional<bool> clearCache);
    // Sends the library as it stands (with its method key, kept in the map); the switch's own
    // save sends its new state, every other save the switch as last confirmed.
    QCoro::Task<BackendReply> send(qint64 id, bool switchSave = false);
    // The library as the back-end last confirmed its switch (while a save of the switch runs,
    // the card shows the new state before the reply).
    QJsonObject confirmedGroup(qint64 id) const;
    // A save's reply that comes while the switch's save runs keeps the switch the card shows.
    QJsonObject keepingPendingSwitch(qint64 id, const QJsonObject &saved) const;
    // The reply's group as the page keeps it: without the token, the sent map when it has none.
    QJsonObject savedGroup(const BackendReply &reply, qint64 id) const;
    void searchKeywords();
    QWidget *makeCard(const QJsonObject &group);
    // Sets the task strip and today's count of the library's card; false when it has no card.
    bool updateCardTexts(const QJsonObject &group);
    void redraw();

    // The texts of a card that a poll changes in place.
    struct CardTexts
    {
        QPointer<QWidget> strip;
        QPointer<TextLabel> message;
        QPointer<QWidget> space;
        QPointer<TextLabel> written;
    };

    RecordList m_groups;
    QString m_keyword;
    bool m_pollBusy = false;
    // Starts again with each switch reply; a poll sent in an older one is dropped.
    int m_pollGeneration = 0;
    // Libraries whose switch request runs, each with its switch as last confirmed
    // (auto_write and clear_cache, absent when the library had none).
    QHash<qint64, QJsonObject> m_switching;
    QTimer m_poll;
    QHash<qint64, CardTexts> m_cardTexts;
    HeaderSearch *m_search = nullptr;
    CardListBody *m_body = nullptr;
};
