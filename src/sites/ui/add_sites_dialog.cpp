/*
 * Collects the websites to create in one shared JSON array and mirrors that array in a column of
 * row editors. The editors report changes by signal; the handlers write them into the array and,
 * where other widgets depend on the change, call redraw(), which copies the array back into the
 * editors. The constructor draws once and then starts one or two back-end loads, whose shared
 * counter leads to a second redraw when the last one ends. Submitting runs a local check, then a
 * back-end check, and closes the dialog with the array only when both pass.
 */
#include "sites/ui/add_sites_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"
#include "sites/site_rows.h"
#include "sites/ui/bulk_sites_dialog.h"
#include "sites/ui/site_row_editor.h"
#include "sites/ui/sites_icons.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 620;
constexpr int kContentHeight = 470;
// Indents the links below the rows: their left margin is 70 + 8 = 78 pixels.
constexpr int kLabelColumn = 70;
constexpr int kExtraEntryHeight = 44;
constexpr int kScrollMs = 1000;
constexpr int kBulkScrollDelayMs = 500;
constexpr int kBulkScrollBack = 80;

const QString kDomain = QStringLiteral("domain");
const QString kTitle = QStringLiteral("title");
const QString kGid = QStringLiteral("gid");
const QString kAppPack = QStringLiteral("app_pack");

// The standard ease: cubic (0.25, 0.1, 0.25, 1.0).
QEasingCurve standardEase()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A spline starts at (0, 0) by itself; the third point is the end of the segment and has to be
    // (1, 1) for the curve to be complete.
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}
} // namespace

// A null rows pointer is replaced by a new array, so m_rows can be dereferenced everywhere without
// a test.
AddSitesDialog::AddSitesDialog(const QJsonObject &host, DialogLauncher::SiteRowList rows, const QJsonArray &groupIds,
                               QWidget *parent)
    : DialogLayer(parent), m_host(host), m_rows(rows ? std::move(rows) : std::make_shared<QJsonArray>())
{
    setObjectName(QStringLiteral("addSitesDialog"));
    // Ids that cannot be read as integers are dropped. This has to run before the first newRow()
    // call, because withPackages() looks only at m_groupIds.
    for (const QJsonValue &id : groupIds) {
        if (const std::optional<qint64> value = JsonRead::integer(id))
            m_groupIds.append(*value);
    }
    // The dialog opens with at least one row. The row goes into the caller's own list when one was
    // passed, and removeRow() later refuses to take the last one away.
    if (m_rows->isEmpty())
        m_rows->append(SiteRows::newRow(m_host, m_defaultGid, withPackages()));

    QVBoxLayout *column = DialogParts::titledColumn(
        this, QStringLiteral("绑定域名"), QStringLiteral("addSitesContent"), kContentWidth, kContentHeight);
    column->setSpacing(8);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("siteRowList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entries = new QWidget;
    m_entries->setObjectName(QStringLiteral("siteRowEntries"));
    m_entryColumn = new QVBoxLayout(m_entries);
    m_entryColumn->setContentsMargins(0, 0, 12, 0);
    // Without spacing or a top margin, row i starts at i * rowHeight, which scrollToRow() relies
    // on.
    m_entryColumn->setSpacing(0);

    m_extraEntry = new QWidget;
    m_extraEntry->setObjectName(QStringLiteral("siteRowLinks"));
    m_extraEntry->setFixedHeight(kExtraEntryHeight);
    auto *links = new QHBoxLayout(m_extraEntry);
    links->setContentsMargins(kLabelColumn + 8, 0, 0, 0);
    links->setSpacing(24);
    auto *bulkIcon = new QLabel;
    bulkIcon->setPixmap(sitesIcon(QStringLiteral("bulk_input"), Style::indigo).pixmap(18, 18));
    TapArea *bulk = UiHelpers::labelledTapRow(bulkIcon, [this] { openBulkInput(); },
                                              UiHelpers::boldText(QStringLiteral("批量输入"), {}, 1, Style::indigo),
                                              QMargins(2, 4, 4, 4), {}, 4);
    bulk->setObjectName(QStringLiteral("bulkInputLink"));
    bulk->setCursor(Qt::PointingHandCursor);
    links->addWidget(bulk, 0, Qt::AlignVCenter);
    TextLabel *add = UiHelpers::boldText(QStringLiteral("+ 继续增加站点"), [this] { addRow(); }, 1, Style::indigo);
    add->setObjectName(QStringLiteral("addRowLink"));
    add->setCursor(Qt::PointingHandCursor);
    links->addWidget(add, 0, Qt::AlignVCenter);
    links->addStretch(1);
    // The links and the stretch go in before any editor exists; redraw() inserts each editor in
    // front of them.
    m_entryColumn->addWidget(m_extraEntry);
    m_entryColumn->addStretch(1);
    m_list->setWidget(m_entries);
    column->addWidget(m_list, 1);

    m_note = UiHelpers::plainText(QString(), {}, 1, Style::grey);
    m_note->setObjectName(QStringLiteral("installNote"));
    column->addWidget(m_note);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                         QStringLiteral("submitButton"));
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &AddSitesDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, m_submit}));

    // The rows are shown at once, while m_groups and m_packages are still empty; loadFinished()
    // draws them again with the loaded lists.
    redraw();

    showStatusToast();
    // The count is set before either load starts, because a coroutine runs at once up to its first
    // suspension and could otherwise reach loadFinished() with the old count.
    m_pendingLoads = withPackages() ? 2 : 1;
    loadGroups();
    if (withPackages())
        loadPackages();
}

qint64 AddSitesDialog::hostId() const
{
    return JsonRead::integer(m_host.value(QStringLiteral("id")), 0);
}

SiteRowEditor *AddSitesDialog::rowEditor(int index) const
{
    // Both bounds are needed because redraw() hides surplus editors instead of deleting them.
    // After one of three rows is removed, index 2 still has an editor but no row, so the answer is
    // null.
    if (index < 0 || index >= m_rows->size() || index >= m_editors.size())
        return nullptr;
    return m_editors.at(index);
}

QCoro::Task<> AddSitesDialog::loadGroups()
{
    // The pointer becomes null when the dialog is destroyed during the await, so it is tested
    // before any member is touched again.
    QPointer self(this);
    const BackendReply reply = co_await searchSiteGroups();
    if (!self)
        co_return;
    if (reply.ok())
        m_groups = reply.records(QStringLiteral("group_list"));
    else
        showErrorToast(reply.msg());
    // Reached after a failure too; otherwise the counter would stay above 0, and with it
    // isLoading() and the status toast.
    loadFinished();
}

QCoro::Task<> AddSitesDialog::loadPackages()
{
    QPointer self(this);
    const BackendReply reply = co_await searchGroupPackages(m_groupIds);
    if (!self)
        co_return;
    if (reply.ok()) {
        m_packages = reply.records(QStringLiteral("app_pack_list"));
        // Only the first row gets its package here, since it exists before the packages are known.
        // Rows from addRow() pick theirs when they are made, and further rows passed in by the
        // caller keep what they hold.
        if (!m_rows->isEmpty()) {
            QJsonObject first = m_rows->at(0).toObject();
            SiteRows::pickSitePackage(first, m_packages);
            m_rows->replace(0, first);
        }
    } else {
        showInfoToast(reply.msg());
    }
    loadFinished();
}

void AddSitesDialog::loadFinished()
{
    // The replies may arrive in either order. With two loads the first one brings the count to 1
    // and returns; the second brings it to 0 and draws with both results in place.
    if (--m_pendingLoads > 0)
        return;
    redraw();
    // A failed load's toast stays until it is tapped.
    dismissStatusToast();
}

// Makes the editors match m_rows. Editors are created on demand and kept for reuse: going from
// five rows to three hides the last two, and a later fourth row shows one of them again.
void AddSitesDialog::redraw()
{
    const int count = int(m_rows->size());
    while (m_editors.size() < count) {
        auto *editor = new SiteRowEditor(withPackages(), m_entries);
        // Connected once per editor. The row index arrives with the signal and is not captured
        // here, because an editor can show another row after a removal; showRow() hands it the
        // current index.
        connect(editor, &SiteRowEditor::domainEdited, this,
                [this](int index, const QString &text) { editRow(index, kDomain, text); });
        connect(editor, &SiteRowEditor::titleEdited, this,
                [this](int index, const QString &text) { editRow(index, kTitle, text); });
        connect(editor, &SiteRowEditor::groupChosen, this, &AddSitesDialog::chooseGroup);
        connect(editor, &SiteRowEditor::packageChosen, this, &AddSitesDialog::choosePackage);
        connect(editor, &SiteRowEditor::removeRequested, this, &AddSitesDialog::removeRow);
        // The number of existing editors is also the layout position just before the links, so the
        // layout order stays equal to the order in m_editors.
        m_entryColumn->insertWidget(int(m_editors.size()), editor);
        m_editors.append(editor);
    }
    for (int i = 0; i < m_editors.size(); ++i) {
        SiteRowEditor *editor = m_editors.at(i);
        if (i < count) {
            // The third argument is true from two rows on, the same limit below which removeRow()
            // does nothing.
            editor->showRow(i, m_rows->at(i).toObject(), count >= 2, m_groups, m_packages);
            editor->show();
        } else {
            editor->hide();
            editor->setObjectName(QStringLiteral("spareSiteRow"));
        }
    }
    // Every entry is exactly one row high, so scroll offsets follow from positions.
    m_entries->setFixedHeight(count * SiteRowEditor::rowHeight + kExtraEntryHeight);
    m_note->setText(QStringLiteral("*将在服务器 ") + JsonRead::text(m_host.value(QStringLiteral("name"))) +
                    QStringLiteral(" 上安装 ") + QString::number(count) + QStringLiteral(" 个网站"));
}

// Stores one value without redrawing: typed text is already visible in its editor, and the callers
// that change a choice redraw themselves.
void AddSitesDialog::editRow(int index, const QString &key, const QJsonValue &value)
{
    if (index < 0 || index >= m_rows->size())
        return;
    // Reading from a QJsonArray gives a copy, so the changed row has to be written back; its other
    // keys are kept.
    QJsonObject row = m_rows->at(index).toObject();
    row.insert(key, value);
    m_rows->replace(index, row);
}

void AddSitesDialog::chooseGroup(int index, const QString &value)
{
    const qint64 gid = value.toLongLong();
    editRow(index, kGid, gid);
    // The choice also becomes the default for rows added later. After group 5 is chosen in one
    // row, addRow() passes 5 to newRow(), while the other existing rows keep their group.
    m_defaultGid = gid;
    redraw();
}

void AddSitesDialog::choosePackage(int index, const QString &value)
{
    // The value is a package id as decimal text. The whole package object is stored in the row,
    // not just its id; an id that matches no loaded package leaves the row as it was.
    for (const QJsonValue &item : std::as_const(m_packages)) {
        const QJsonObject package = item.toObject();
        if (QString::number(JsonRead::integer(package.value(QStringLiteral("id")), 0)) == value) {
            editRow(index, kAppPack, package);
            redraw();
            return;
        }
    }
}

void AddSitesDialog::addRow()
{
    // Read before redraw() changes the content height, to know whether the list could already
    // scroll and where its bottom was.
    const int before = m_list->verticalScrollBar()->maximum();
    QJsonObject row = SiteRows::newRow(m_host, m_defaultGid, withPackages());
    if (withPackages())
        SiteRows::pickSitePackage(row, m_packages);
    m_rows->append(row);
    redraw();
    // One more row makes the content exactly one rowHeight taller, so the old maximum plus that
    // height is the offset of the new bottom. A list that did not scroll before is left where it
    // is.
    if (before > 0)
        m_list->verticalScrollBar()->setValue(before + SiteRowEditor::rowHeight);
}

void AddSitesDialog::removeRow(int index)
{
    if (index < 0 || index >= m_rows->size() || m_rows->size() < 2)
        return;
    // The rows behind the removed one move up by one index; redraw() then gives the editors their
    // new rows and hides the last editor.
    m_rows->removeAt(index);
    redraw();
}

void AddSitesDialog::animateScrollTo(int offset)
{
    // A running scroll is stopped first, since two animations would both set the same scroll bar
    // value. An animation that ended has deleted itself, and the QPointer is null by then.
    if (m_scroll)
        m_scroll->stop();
    auto *animation = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(standardEase());
    animation->setStartValue(m_list->verticalScrollBar()->value());
    animation->setEndValue(offset);
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AddSitesDialog::scrollToRow(int index)
{
    // A maximum of 0 means every row is already in view. For row 3 the target is 3 * rowHeight;
    // near the end of the list the scroll bar limits it to its maximum.
    if (m_list->verticalScrollBar()->maximum() > 0)
        animateScrollTo(index * SiteRowEditor::rowHeight);
}

QCoro::Task<> AddSitesDialog::openBulkInput()
{
    QPointer self(this);
    // Stays without a value when there is no package choice at all, which differs from a choice
    // whose package list is empty.
    std::optional<QJsonArray> packages;
    if (withPackages())
        packages = m_packages;
    auto *bulk = new BulkSitesDialog(SiteRows::bulkText(*m_rows, m_groups), m_groups, m_host, packages);
    const QJsonValue result = co_await showDialog(bulk);
    // This dialog may have been destroyed or finished while the other one was open. A result that
    // is not an array leaves the rows untouched.
    if (!self || isFinished() || !result.isArray())
        co_return;
    // From here on the dialog works on the new list; the caller's keeps what it held.
    m_rows = std::make_shared<QJsonArray>(result.toArray());
    redraw();
    // The scroll bar's range follows the new content height only after the layout has been
    // processed, so the maximum is read later, inside the timer. A maximum of 500 scrolls to 420;
    // one of 50 asks for -30, which the scroll bar raises to its minimum. Passing this as context
    // drops the call if the dialog is gone.
    QTimer::singleShot(kBulkScrollDelayMs, this, [this] {
        const int end = m_list->verticalScrollBar()->maximum();
        if (end > 0)
            animateScrollTo(end - kBulkScrollBack);
    });
}

QCoro::Task<> AddSitesDialog::submit()
{
    QPointer self(this);
    const std::optional<SiteRows::Refusal> refused = SiteRows::checkDomains(*m_rows);
    // The rows that passed hold their normalised text now.
    redraw();
    if (refused) {
        scrollToRow(refused->row);
        showInfoToast(refused->message);
        co_return;
    }
    showStatusToast();
    // These copies live in the coroutine and stay valid across the await even if the dialog and
    // its list are destroyed.
    const QJsonArray rows = *m_rows;
    const qint64 host = hostId();
    const std::optional<SiteRows::Refusal> existing = co_await SiteRows::findExistingRow(rows, host);
    if (!self)
        co_return;
    if (existing) {
        scrollToRow(existing->row);
        showInfoToast(existing->message);
        co_return;
    }
    dismissStatusToast();
    // Cancel can be pressed while the back-end is asked; the dialog has then finished already and
    // must not finish a second time.
    if (!isFinished())
        finish(*m_rows);
}
