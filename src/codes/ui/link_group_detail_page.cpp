/*
 * Edits the links of one group as numbered rows of keyword and address, next to the sites that
 * carry the group. m_rows holds the data; rebuildRows() makes widgets and validators from it, and
 * the inputs write back through setRowField(). Adding or removing a row changes m_rows first and
 * then rebuilds, because the widgets know their row by index. Removals of created links wait in
 * m_removed or m_removedUnknown until save(), which resolves unknown ids, sends the rows, then the
 * deletions, and reloads the group. Refused rows are merged into the reloaded list.
 */
#include "codes/ui/link_group_detail_page.h"

#include "base/json_read.h"
#include "codes/code_requests.h"
#include "codes/ui/ad_codes_icons.h"
#include "codes/ui/carrying_sites_column.h"
#include "codes/ui/detail_page_parts.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/first_loads.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Fixed height of a row, and how much further addRow() scrolls for a new one.
constexpr int kRowHeight = 105;

// On a row created by a save whose reply gave no id: the keyword and address it was saved
// with (kept on the client; a save sends only id, gid, txt and href).
const QString kSavedAs = QStringLiteral("saved_as");

// Gives 0 for a row without an id, which this page reads as a link not yet known on the server.
qint64 idOf(const QJsonValue &row)
{
    return JsonRead::integer(JsonRead::object(row).value(QStringLiteral("id")), 0);
}

// The pair by which a link is recognised while its id is unknown. Both sides of a comparison are
// built here, so a missing field reads alike on both.
QJsonObject savedAs(const QJsonObject &link)
{
    return QJsonObject{{QStringLiteral("txt"), JsonRead::text(link.value(QStringLiteral("txt")))},
                       {QStringLiteral("href"), JsonRead::text(link.value(QStringLiteral("href")))}};
}
} // namespace

LinkGroupDetailPage::LinkGroupDetailPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_routeGid(JsonRead::integer(arguments.value(QStringLiteral("gid")), 0))
{
    setObjectName(QStringLiteral("linkGroupDetailPage"));
    // A new group gets its gid here, before anything is stored, so that rows, site requests and
    // the first save share it. m_routeGid stays at 0 or below then, which tells the two modes
    // apart.
    m_gid = m_routeGid > 0 ? m_routeGid : LinkGroups::newGid(QDateTime::currentDateTime());
    m_rows = QJsonArray{newRow()};

    QList<QWidget *> actions;
    if (m_routeGid > 0) {
        // The this-> is needed: inside the lambda a bare remove would name the local button.
        QToolButton *remove = UiHelpers::smallIconButton(commonIcon(QStringLiteral("delete"), Style::redAccent),
                                                         [this] { this->remove(); }, QStringLiteral("删除"), 32, 24);
        remove->setObjectName(QStringLiteral("deleteButton"));
        actions.append(remove);
    }
    QPushButton *saveButton = DetailPageParts::saveButton(QStringLiteral("保存链接组"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    actions.append(saveButton);

    m_scroll = DetailPageParts::editingScroll(QStringLiteral("linkRows"));
    m_sites = new CarryingSitesColumn({
        .emptyTitle = QStringLiteral("该链接组暂未插入网站"),
        .emptyHint = QStringLiteral("在全部网站底部菜单栏插入内外链"),
        .totalPrefix = QStringLiteral("当前链接组已插入"),
        .removeTooltip = QStringLiteral("从网站移除当前链接组"),
        .confirmTitle = QStringLiteral("移除链接组"),
        .confirmMessage = QStringLiteral("是否从网站移除当前链接组？"),
        .fetchPage = [this](QString keyword, int page) { return searchLinkGroupSites(m_gid, std::move(keyword), page); },
        .removeFromSite = [this](qint64 webId) { return removeLinkGroupFromSite(m_gid, webId); },
    });
    QWidget *body = DetailPageParts::twoColumns(QStringLiteral("linkGroupBody"), m_scroll, m_sites);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = m_routeGid > 0 ? QStringLiteral("编辑链接组")
                                                                      : QStringLiteral("增加链接组"),
                                              .actions = actions,
                                              .bodyPadding = QMargins(0, 0, 0, 0),
                                          }));
    // The empty row is on screen while open() loads; for a new group it is what the person starts
    // from.
    rebuildRows();
    open();
}

LinkGroupDetailPage::~LinkGroupDetailPage() = default;

QJsonObject LinkGroupDetailPage::newRow() const
{
    return QJsonObject{{QStringLiteral("id"), 0},
                       {QStringLiteral("gid"), m_gid},
                       {QStringLiteral("txt"), QString()},
                       {QStringLiteral("href"), QString()}};
}

QCoro::Task<> LinkGroupDetailPage::open()
{
    QPointer self(this);
    if (m_routeGid <= 0)
        co_return;
    showStatusToastFor(this);
    std::vector<QCoro::Task<BackendReply>> loads;
    // Both requests are put in the list before either is awaited, so they run side by side.
    loads.push_back(loadLinks());
    loads.push_back(m_sites->loadFirstPage());
    co_await awaitFirstLoads(this, std::move(loads), FailureToast::Info);
    if (!self)
        co_return;
    // Drawn whether or not the links came; after a failed load m_rows still holds the rows from
    // before.
    rebuildRows();
}

// Replaces the rows on success alone and passes the reply on, so that awaitFirstLoads() can deal
// with a failure.
QCoro::Task<BackendReply> LinkGroupDetailPage::loadLinks()
{
    QPointer self(this);
    BackendReply reply = co_await searchLinks(QString(), m_gid);
    if (self && reply.ok())
        m_rows = reply.records(QStringLiteral("link_list"));
    co_return reply;
}

void LinkGroupDetailPage::addRow()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Read before the rebuild: above 0, the old rows already overflowed the view. With 200 the bar
    // is later set to 200 + 105 = 305, which Qt limits to its range; with 0 nothing is scrolled.
    const int largest = bar->maximum();
    m_rows.append(newRow());
    rebuildRows();
    if (largest > 0) {
        // Once the new row is laid out, it comes into view.
        QTimer::singleShot(0, this, [this, largest] {
            // The layout is forced now, since the bar's range depends on the height of the new
            // list.
            if (m_rowList && m_rowList->layout())
                m_rowList->layout()->activate();
            m_scroll->verticalScrollBar()->setValue(largest + kRowHeight);
        });
    }
}

// The last remaining row cannot be removed, which matches makeRow() leaving out its button. The
// server hears of a removed link at the next save; a row with neither an id nor a saved_as entry
// just disappears.
void LinkGroupDetailPage::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size() || m_rows.size() < 2)
        return;
    const qint64 id = idOf(m_rows.at(index));
    if (id > 0 && !m_removed.contains(id))
        m_removed.append(id);
    // Created, but its id not known yet: the next save finds it and deletes it.
    const QJsonObject row = m_rows.at(index).toObject();
    if (row.contains(kSavedAs))
        m_removedUnknown.append(row.value(kSavedAs));
    m_rows.removeAt(index);
    rebuildRows();
}

// Copies the row out, changes one field and puts it back, as the array holds values. A saved_as
// entry is left as it was, so a link edited after its creation can still be found under its
// earlier text.
void LinkGroupDetailPage::setRowField(int index, const QString &key, const QString &text)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QJsonObject row = m_rows.at(index).toObject();
    row.insert(key, text);
    m_rows.replace(index, row);
}

// The lambdas hold the index by value, so a row widget is valid until m_rows gains or loses a row.
// Index 0 is shown as number 1.
QWidget *LinkGroupDetailPage::makeRow(int index)
{
    const QJsonObject row = m_rows.at(index).toObject();
    const QString n = QString::number(index + 1);
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("linkRow"));
    widget->setFixedHeight(kRowHeight);
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    TextLabel *label = UiHelpers::plainText(QStringLiteral("链接") + n, {}, 1, Style::text87);
    label->setObjectName(QStringLiteral("linkLabel"));
    label->setFixedWidth(60);
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);

    const QString keywordHint = QStringLiteral("请输入关键词") + n;
    auto *keyword = new TextInput({
        .hint = keywordHint,
        .initialText = JsonRead::text(row.value(QStringLiteral("txt"))),
        .valueCheck = [this, index, keywordHint](const QString &text) -> std::optional<QString> {
            // Besides refusing an empty text, the check stores the text, so after a successful
            // validate() the row agrees with its input.
            if (text.isEmpty())
                return keywordHint;
            setRowField(index, QStringLiteral("txt"), text);
            return std::nullopt;
        },
        .onChange = [this, index](const QString &text) { setRowField(index, QStringLiteral("txt"), text); },
        .padding = QMargins(12, 8, 12, 8),
    });
    keyword->setObjectName(QStringLiteral("keywordInput"));
    grid->addWidget(keyword, 0, 1);
    if (m_rows.size() >= 2) {
        QToolButton *remove = UiHelpers::smallIconButton(commonIcon(QStringLiteral("delete"), Style::redAccent),
                                                         [this, index] { removeRow(index); }, QString(), 28, 20);
        remove->setObjectName(QStringLiteral("removeRowButton"));
        grid->addWidget(remove, 0, 2, Qt::AlignVCenter);
    }
    const QString hrefHint = keywordHint + QStringLiteral("的链接地址");
    auto *href = new TextInput({
        .hint = hrefHint,
        .initialText = JsonRead::text(row.value(QStringLiteral("href"))),
        .valueCheck = [this, index, hrefHint](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return hrefHint;
            setRowField(index, QStringLiteral("href"), text);
            return std::nullopt;
        },
        .onChange = [this, index](const QString &text) { setRowField(index, QStringLiteral("href"), text); },
        .padding = QMargins(12, 8, 12, 8),
    });
    href->setObjectName(QStringLiteral("hrefInput"));
    grid->addWidget(href, 1, 1);
    grid->setColumnStretch(1, 1);
    m_form.addField(keyword);
    m_form.addField(href);
    return widget;
}

// Replaces the whole list of row widgets; typed text survives because the inputs have stored it in
// m_rows.
void LinkGroupDetailPage::rebuildRows()
{
    if (m_rowList) {
        // Deleted later, not at once, because this can run from a click inside the old list.
        m_rowList->hide();
        m_rowList->deleteLater();
    }
    // A new validator lets go of the old inputs, which are about to be deleted.
    m_form = FormValidator();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("linkRowList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(20, 15, 20, 20);
    column->setSpacing(8);
    for (int i = 0; i < m_rows.size(); ++i)
        column->addWidget(makeRow(i));
    TextLabel *addText = UiHelpers::plainText(QStringLiteral("+ 继续增加链接"), {}, 1, Style::indigo);
    addText->setAlignment(Qt::AlignCenter);
    auto *addTap = new TapArea([this] { addRow(); });
    auto *addLayout = new QHBoxLayout(addTap);
    addLayout->setContentsMargins(10, 12, 10, 12);
    addLayout->addWidget(addText);
    auto *addBox = new BorderedBox(addTap, 1);
    addBox->setObjectName(QStringLiteral("addRowBox"));
    column->addWidget(addBox);
    column->addStretch(1);
    m_rowList = list;
    // QScrollArea deletes its current widget when given another; taking it out first leaves the
    // old list to deleteLater().
    m_scroll->takeWidget();
    m_scroll->setWidget(list);
}

// Sends the rows one by one, goes on past refusals and shows the last one at the end. m_saving
// turns away a second press while a run is waiting, so an exit after it is set has to clear it if
// the page still exists.
QCoro::Task<> LinkGroupDetailPage::save()
{
    QPointer self(this);
    if (m_saving || !m_form.validate())
        co_return;
    m_saving = true;
    showStatusToastFor(this, QStringLiteral("保存链接组"));
    if (idsUnknown()) {
        // Links created by an earlier save whose ids are not known yet: sent as new again they
        // would be created twice, so their ids come first.
        const BackendReply known = co_await searchLinks(QString(), m_gid);
        if (!self)
            co_return;
        // Without the ids nothing is sent; the rows and their saved_as entries stay for the next
        // try.
        if (!known.ok()) {
            m_saving = false;
            showInfoToast(known.msg());
            co_return;
        }
        learnIds(known.records(QStringLiteral("link_list")));
    }
    // Each refused row with its place in the rows as they were when the save started.
    QList<std::pair<qsizetype, QJsonObject>> refused;
    QString lastRefusal;
    // The size is read at each pass because rows can be added or removed during the waits.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QJsonObject row = m_rows.at(i).toObject();
        row.insert(QStringLiteral("gid"), m_gid);
        const BackendReply reply = co_await saveLink(row);
        if (!self)
            co_return;
        if (!reply.ok()) {
            refused.append({i, row});
            lastRefusal = reply.msg();
            continue;
        }
        // A row that had an id was an update and needs nothing more; an index past the end has no
        // row to write to.
        if (idOf(row) > 0 || i >= m_rows.size())
            continue;
        // Created: its id when the reply tells it, otherwise what it was saved as, to find it
        // among the group's links.
        const qint64 id = JsonRead::integer(reply.object(QStringLiteral("item")).value(QStringLiteral("id")), 0);
        // With id 42 in the reply the row holds 42 and a further save updates it. Without one it
        // carries saved_as, and a further save looks it up first unless the reload below has
        // brought the id.
        if (id > 0)
            row.insert(QStringLiteral("id"), id);
        else
            row.insert(kSavedAs, savedAs(row));
        m_rows.replace(i, row);
    }
    if (!m_removed.isEmpty()) {
        // A copy of the ids as sent: links removed during the request stay in m_removed, and so do
        // these if the delete is refused.
        const QList<qint64> removed = m_removed;
        const BackendReply reply = co_await deleteLinks(m_gid, removed);
        if (!self)
            co_return;
        if (reply.ok()) {
            for (qint64 id : removed)
                m_removed.removeAll(id);
        } else {
            lastRefusal = reply.msg();
        }
    }
    // The saved links come back with their ids, so a further save updates them.
    const BackendReply reloaded = co_await searchLinks(QString(), m_gid);
    if (!self)
        co_return;
    m_saving = false;
    if (reloaded.ok()) {
        QJsonArray fresh = reloaded.records(QStringLiteral("link_list"));
        // Links removed here whose delete was refused stay out of the rows until the next save.
        for (qsizetype i = fresh.size() - 1; i >= 0; --i) {
            if (m_removed.contains(idOf(fresh.at(i))))
                fresh.removeAt(i);
        }
        // The merge needs the old rows to find each predecessor, so it runs before the assignment
        // replaces them.
        m_rows = withRefusedRows(fresh, refused);
        rebuildRows();
    } else {
        // The rows keep the ids and saved_as entries set above, so the next save can still tell
        // created links from new ones.
        lastRefusal = reloaded.msg();
    }
    if (lastRefusal.isEmpty())
        dismissStatusToast();
    else
        showInfoToast(lastRefusal);
}

// Merges the refused rows into the reloaded links. Take rows A (id 1), X and Y (new, refused) and
// B (id 2), with links 1 and 2 reloaded: X follows A at place 1, Y follows X at place 2, and the
// result is A, X, Y, B.
QJsonArray LinkGroupDetailPage::withRefusedRows(QJsonArray fresh,
                                                const QList<std::pair<qsizetype, QJsonObject>> &refused) const
{
    // A refused row the group holds takes its link's place, as typed.
    QList<std::pair<qsizetype, QJsonObject>> unplaced;
    for (const auto &[index, row] : refused) {
        const qint64 id = idOf(row);
        bool replaced = false;
        // A row with id 0 skips this loop and goes to the second part, as does one whose link the
        // group no longer holds.
        for (qsizetype i = 0; id > 0 && i < fresh.size(); ++i) {
            if (idOf(fresh.at(i)) == id) {
                fresh.replace(i, row);
                replaced = true;
            }
        }
        if (!replaced)
            unplaced.append({index, row});
    }
    // Any other goes back after the row that preceded it when the save started (found by its
    // id, or by what it was saved as while its id is unknown), else at its own place, else at
    // the end, so it keeps its number where it can.
    QList<std::pair<qsizetype, qsizetype>> placed; // index when the save started, place in fresh
    for (const auto &[index, row] : std::as_const(unplaced)) {
        qsizetype at = -1;
        if (index > 0 && index - 1 < m_rows.size()) {
            // A predecessor that was refused as new is missing from the reloaded links, so its
            // recorded place is used.
            for (const auto &[earlier, place] : std::as_const(placed)) {
                if (earlier == index - 1)
                    at = place + 1;
            }
            const QJsonObject before = m_rows.at(index - 1).toObject();
            const auto isBefore = [&before](const QJsonObject &link) {
                // The id decides when there is one; otherwise the link's texts must equal
                // saved_as, and a row with neither matches nothing.
                if (idOf(before) > 0)
                    return idOf(link) == idOf(before);
                return before.contains(kSavedAs) && savedAs(link) == before.value(kSavedAs).toObject();
            };
            for (qsizetype i = 0; at < 0 && i < fresh.size(); ++i) {
                if (isBefore(fresh.at(i).toObject()))
                    at = i + 1;
            }
        }
        // With index 5 and 3 links the row goes to place 3, the end; with index 1 it goes to place
        // 1.
        if (at < 0)
            at = std::min(index, fresh.size());
        fresh.insert(at, row);
        // An insertion moves what stood at or after it by one. If X is at place 2 and Y goes in at
        // place 1, X is at 3 from then on, and a row that follows X needs that number.
        for (auto &[earlier, place] : placed) {
            if (place >= at)
                ++place;
        }
        placed.append({index, at});
    }
    return fresh;
}

// Tells save() whether a lookup must come first, either for a row still shown or for one removed
// before its id was known.
bool LinkGroupDetailPage::idsUnknown() const
{
    if (!m_removedUnknown.isEmpty())
        return true;
    for (const QJsonValue &row : m_rows) {
        if (row.toObject().contains(kSavedAs))
            return true;
    }
    return false;
}

void LinkGroupDetailPage::learnIds(const QJsonArray &links)
{
    // The group's links that no row or removal holds yet, each taken by the first row saved
    // with its keyword and address.
    QSet<qint64> held(m_removed.cbegin(), m_removed.cend());
    for (const QJsonValue &row : std::as_const(m_rows))
        held.insert(idOf(row));
    QJsonArray others;
    for (const QJsonValue &link : links) {
        if (idOf(link) > 0 && !held.contains(idOf(link)))
            others.append(link);
    }
    // Takes the link it finds out of the list, so equal rows get different ids: two rows saved
    // with the same pair, and links 7 and 8 holding it, receive 7 and 8. A result of 0 means that
    // no link matched.
    const auto take = [&others](const QJsonValue &saved) -> qint64 {
        for (qsizetype i = 0; i < others.size(); ++i) {
            if (savedAs(others.at(i).toObject()) == saved.toObject()) {
                const qint64 id = idOf(others.at(i));
                others.removeAt(i);
                return id;
            }
        }
        return 0;
    };
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QJsonObject row = m_rows.at(i).toObject();
        if (!row.contains(kSavedAs))
            continue;
        // One the group does not hold was not created after all: it goes out as new.
        const qint64 id = take(row.take(kSavedAs));
        if (id > 0)
            row.insert(QStringLiteral("id"), id);
        // The saved_as entry is gone whatever the outcome, as row.take() removed it; with an id
        // the row now goes out as an update carrying its present text.
        m_rows.replace(i, row);
    }
    // A removed link found here joins the deletions of the same save; for one not found there is
    // nothing to delete.
    for (const QJsonValue &saved : std::as_const(m_removedUnknown)) {
        const qint64 id = take(saved);
        if (id > 0 && !m_removed.contains(id))
            m_removed.append(id);
    }
    m_removedUnknown = QJsonArray();
}

// Asks first; the request starts in confirmedDelete() once the person agrees.
QCoro::Task<> LinkGroupDetailPage::remove()
{
    if (m_routeGid <= 0)
        co_return;
    ConfirmDialogOptions ask{
        .title = QStringLiteral("删除链接组"),
        .message = QStringLiteral("删除链接组帮同步删除相关网站的链接！"),
        .onConfirm = [this](AlertDialog *alert) { confirmedDelete(alert); },
    };
    co_await showConfirmDialog(this, std::move(ask));
}

// Holds the alert in a QPointer because it may be gone when the reply arrives. A refused delete
// closes neither the alert nor the page.
QCoro::Task<> LinkGroupDetailPage::confirmedDelete(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await deleteLinkGroup(m_routeGid);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (alert)
        alert->finish(true);
    // Closes the page just while it is the current screen; CodeTilesPage::open() recognises a
    // deletion by the is_delete key.
    if (currentScreen() == this)
        closeRoute(QJsonObject{{QStringLiteral("is_delete"), true}});
}
