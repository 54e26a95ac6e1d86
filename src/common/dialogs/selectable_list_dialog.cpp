/*
 * Fills a list widget from the given records and finishes with the one clicked. Each item carries
 * its record's id as text under Qt::UserRole, and pick() looks that text up in m_options.records
 * to hand back the original value. When deleting is offered, a click only starts m_clickTimer, and
 * a double click stops it and awaits the owner's delete action. The list, the hint and the empty
 * view change visibility together, after filling and after each deletion.
 */
#include "common/dialogs/selectable_list_dialog.h"

#include "base/json_read.h"
#include "common/pictures/icons.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// An id of 12 becomes "12". The text "0" stands for no usable record: the constructor skips it and
// pick() refuses it.
QString recordKey(const QJsonValue &record)
{
    return QString::number(JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0));
}
} // namespace

SelectableListDialog::SelectableListDialog(SelectableListOptions options, QWidget *parent)
    : DialogLayer(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("selectableListDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 24, 40, 24);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("dialogCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(card, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(UiHelpers::dialogTitlePadding);
    auto *title = new TextLabel(m_options.title, card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextRole(QStringLiteral("dialogTitle"));
    title->setColor(Style::text87);
    title->setMaxLines(1);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    QToolButton *close = UiHelpers::dialogCloseButton([this] { finish(); });
    titleRow->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(UiHelpers::dialogContentPadding);
    content->setSpacing(0);
    column->addLayout(content);

    m_list = new QListWidget(card);
    m_list->setObjectName(QStringLiteral("entryList"));
    m_list->setFixedSize(m_options.width, m_options.height);
    m_list->setIconSize(QSize(18, 18));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    const QIcon folder = commonIcon(QStringLiteral("folder"));
    // Undefined and null both give an empty text, which highlights nothing; any other value is
    // compared with the keys as text.
    const QString chosen = m_options.value.isUndefined() || m_options.value.isNull()
                               ? QString()
                               : JsonRead::text(m_options.value);
    for (const QJsonValue &record : m_options.records) {
        const QString key = recordKey(record);
        // The whole text is compared, so an id of 10 is kept.
        if (key == u'0')
            continue;
        // A name from the back-end is shown cut to what a line can hold: the list lays out
        // every item's whole text.
        auto *item = new QListWidgetItem(
            folder, TextLabel::shownPart(JsonRead::text(JsonRead::object(record).value(QStringLiteral("name")))));
        // The key ties the item to its record because the row cannot: skipped records and
        // deletions shift the rows. With ids 0, 5, 6 the first row is the second record.
        item->setData(Qt::UserRole, key);
        m_list->addItem(item);
        if (!chosen.isEmpty() && key == chosen)
            m_list->setCurrentItem(item);
    }

    const bool hasEntries = m_list->count() > 0;
    if (m_options.onDelete) {
        m_hint = UiHelpers::smallWrapText(QStringLiteral("单击选中、双击删除"));
        m_hint->setObjectName(QStringLiteral("deleteHint"));
        m_hint->setParent(card);
        content->addWidget(m_hint);
        content->addSpacing(10);
        m_hint->setVisible(hasEntries);
    }
    content->addWidget(m_list);
    // Reparented to the card, the view is destroyed with the dialog. The minimum width keeps the
    // card as wide as it is with the list.
    if (m_options.emptyView) {
        m_emptyView = m_options.emptyView;
        m_emptyView->setParent(card);
        m_emptyView->setMinimumWidth(m_options.width);
        content->addWidget(m_emptyView);
    }
    showEmptyWhenNoEntries();

    m_clickTimer = new QTimer(this);
    m_clickTimer->setObjectName(QStringLiteral("pickTimer"));
    m_clickTimer->setSingleShot(true);
    // The key is read when the timer fires, so the latest click decides.
    connect(m_clickTimer, &QTimer::timeout, this, [this] { pick(m_pendingKey); });
    connect(m_list, &QListWidget::itemClicked, this, &SelectableListDialog::onClicked);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SelectableListDialog::onDoubleClicked);
}

QStringList SelectableListDialog::entryKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_list->count(); ++i)
        keys.append(m_list->item(i)->data(Qt::UserRole).toString());
    return keys;
}

void SelectableListDialog::showEmptyWhenNoEntries()
{
    const bool hasEntries = m_list->count() > 0;
    m_list->setVisible(hasEntries);
    if (m_hint)
        m_hint->setVisible(hasEntries);
    if (m_emptyView)
        m_emptyView->setVisible(!hasEntries);
}

void SelectableListDialog::onClicked(QListWidgetItem *item)
{
    const QString key = item->data(Qt::UserRole).toString();
    if (!m_options.onDelete) {
        pick(key);
        return;
    }
    // A double click may follow: pick once it cannot come any more.
    m_pendingKey = key;
    // Starting a running timer restarts it: a click on one entry followed quickly by a click on
    // another picks just the second.
    m_clickTimer->start(QApplication::doubleClickInterval());
}

void SelectableListDialog::onDoubleClicked(QListWidgetItem *item)
{
    if (!m_options.onDelete)
        return;
    // Has to come before the deletion. The first click of the pair has started the timer, and its
    // pick would close the dialog with the very record being deleted.
    m_clickTimer->stop();
    deleteEntry(item->data(Qt::UserRole).toString());
}

// Goes by the given records, not by the list items, so the result keeps keys the list never shows.
// If two records share an id the first one is returned; an unknown key leaves the dialog open.
void SelectableListDialog::pick(const QString &key)
{
    for (const QJsonValue &record : m_options.records) {
        if (recordKey(record) == key && key != u'0') {
            finish(record);
            return;
        }
    }
}

// The key is taken by value so that it lives in the coroutine's frame; the caller's text is a
// temporary that is gone once the coroutine first waits.
QCoro::Task<> SelectableListDialog::deleteEntry(QString key)
{
    QPointer self(this);
    // A copy in the frame keeps the action and whatever it captured alive while it runs, even if
    // the dialog and its m_options are destroyed meanwhile.
    const auto onDelete = m_options.onDelete;
    const bool deleted = co_await onDelete(key);
    // The dialog may also still exist but have been closed during the wait; its list is then left
    // alone.
    if (!self || isFinished())
        co_return;
    if (!deleted)
        co_return;
    // Runs backwards so that taking a row does not shift those still to be visited: with keys "4",
    // "9", "9", deleting "9" takes rows 2 and 1 and keeps row 0. takeItem() hands over ownership,
    // hence the delete.
    for (int i = m_list->count() - 1; i >= 0; --i) {
        if (m_list->item(i)->data(Qt::UserRole).toString() == key)
            delete m_list->takeItem(i);
    }
    showEmptyWhenNoEntries();
}
