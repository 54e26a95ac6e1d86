/*
 * Builds the batch writing dialog and runs its requests. m_items is the source of the article
 * rows: edits in a row write into it by index, and rebuildRows draws the rows from it again.
 * start() sends the open rows one after another, marks each accepted one as queued, then asks for
 * publishing of all that were queued and closes with them. The longer operations are coroutines
 * that can outlive the dialog, so they check a QPointer after each wait before touching a member.
 */
#include "writing/ui/ai_writing_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/alert_dialog.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/lists/record_list.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/publish_setup.h"
#include "writing/writing_items.h"
#include "writing/writing_requests.h"
#include "writing/writing_task_requests.h"
#include "writing/ui/auto_publish_button.h"
#include "writing/ui/title_lines_dialog.h"
#include "writing/ui/writing_instructions_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 780;
constexpr int kHeight = 560;
// Shared by rebuildRows, which fixes each row at this height, and scrollToItem, which multiplies
// by it; the two must agree.
constexpr int kRowHeight = 114;
// The rest goes to the instruction panel, wide enough for its hints.
constexpr int kLeftWidth = 410;
constexpr int kLabelWidth = 40;
constexpr int kKeywordBoxHeight = 56;

const QString kTitle = QStringLiteral("title");
const QString kKeywords = QStringLiteral("keywords");
const QString kCateKeys = QStringLiteral("cate_keys");
const QString kCateList = QStringLiteral("cate_list");
} // namespace

// m_base holds what is not tied to a row: an empty title, the keywords from data and the category
// lists. start() reads its category keys for every task, and writeByHand passes all of it to the
// editor. The publishing setup begins as the one stored under publishKey.
AiWritingDialog::AiWritingDialog(const QJsonObject &data, QWidget *parent)
    : DialogLayer(parent), m_items(WritingItems::fromData(data)),
      m_base{{kTitle, QString()},
             {kKeywords, QJsonArray::fromStringList(JsonRead::textList(data.value(kKeywords)))},
             {kCateKeys, QJsonArray()},
             {kCateList, QJsonArray()}},
      m_publish(PublishSetup::storedMap(publishKey))
{
    setObjectName(QStringLiteral("aiWritingDialog"));
    setFixedSize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("GPT写文章")));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("aiWritingContent"));
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(UiHelpers::dialogContentPadding);
    contentColumn->setSpacing(10);
    auto *body = new QHBoxLayout;
    body->setSpacing(16);

    // The panel leaves its model row out of its own layout because the row is placed in the left
    // column below.
    m_panel = new WritingInstructionsPanel({.placesModelRow = false});

    // Left: model, categories, the articles.
    auto *left = new QWidget;
    left->setFixedWidth(kLeftWidth);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    leftColumn->addWidget(m_panel->modelRow());
    // onChange replaces the whole of m_base, title and keywords included, not just the two
    // category lists.
    m_chips = new CategoryChips({
        .value = m_base,
        .onChange = [this](const QJsonObject &value) { m_base = value; },
        .addText = QStringLiteral("添加分类"),
        .addToolTip = QStringLiteral("添加文章分类"),
    });
    leftColumn->addWidget(DialogParts::fieldRow(QStringLiteral("分类"), m_chips, kLabelWidth));
    auto *rows = new QWidget;
    m_rowColumn = new QVBoxLayout(rows);
    m_rowColumn->setContentsMargins(0, 0, 6, 0);
    m_rowColumn->setSpacing(0);
    // This stretch stays the last item of the column. It keeps the rows at the top, and
    // rebuildRows counts on it when clearing and inserting.
    m_rowColumn->addStretch(1);
    m_scroll = UiHelpers::verticalScroll(rows);
    m_scroll->setObjectName(QStringLiteral("writingItemScroll"));
    leftColumn->addWidget(m_scroll, 1);
    auto *listButtons = new QHBoxLayout;
    QPushButton *titles = DialogParts::actionButton(QStringLiteral("批量生成标题"), QStringLiteral("plain"),
                                                    QStringLiteral("titleLinesButton"));
    connect(titles, &QPushButton::clicked, this, [this] { openTitleLines(); });
    QPushButton *more = DialogParts::actionButton(QStringLiteral("+ 继续增加文章"), QStringLiteral("plain"),
                                                  QStringLiteral("addItemButton"));
    connect(more, &QPushButton::clicked, this, &AiWritingDialog::addItem);
    listButtons->addWidget(titles);
    listButtons->addWidget(more);
    listButtons->addStretch(1);
    leftColumn->addLayout(listButtons);
    body->addWidget(left);

    // Right: the instructions and the publishing switch.
    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 6, 0);
    rightColumn->setSpacing(10);
    rightColumn->addWidget(m_panel);
    // Each answer of the publishing dialog is kept, an empty one too.
    auto *publish = new AutoPublishButton(m_publish, [this](const QJsonObject &setup) {
        // The member changes first, so start() follows the new setup even when there is no
        // settings store to write to.
        m_publish = setup;
        if (SettingsStore *store = globals().settings)
            store->setString(publishKey, JsonText::compact(m_publish));
    });
    rightColumn->addWidget(WritingInstructionsPanel::row(QStringLiteral("发布"), publish));
    rightColumn->addStretch(1);
    QScrollArea *rightScroll = UiHelpers::verticalScroll(right);
    rightScroll->setObjectName(QStringLiteral("writingPanelScroll"));
    body->addWidget(rightScroll, 1);
    contentColumn->addLayout(body, 1);

    QPushButton *byHand =
        DialogParts::actionButton(QStringLiteral("人工撰写"), QStringLiteral("grey"), QStringLiteral("writeByHandButton"));
    connect(byHand, &QPushButton::clicked, this, &AiWritingDialog::writeByHand);
    QPushButton *startButton =
        DialogParts::actionButton(QStringLiteral("开始写作"), QStringLiteral("primary"), QStringLiteral("startButton"));
    connect(startButton, &QPushButton::clicked, this, [this] { start(); });
    contentColumn->addWidget(DialogParts::buttonRow({byHand, startButton}));
    outer->addWidget(content, 1);

    rebuildRows();
    redraw();
    // Not awaited: the constructor returns while the panel may still be loading, and load()
    // redraws once that is done. It comes last because redraw needs the widgets made above.
    load();
}

// An undefined value tells a close with nothing queued apart from one that has articles to hand
// over.
QJsonValue AiWritingDialog::resultWithoutSave() const
{
    // Articles queued here stay queued, whatever closed the dialog: the opener gets them.
    if (m_queued.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return m_queued;
}

QCoro::Task<> AiWritingDialog::load()
{
    // The dialog may be destroyed while the coroutine is suspended. The QPointer then reads null,
    // and the coroutine must end without using any member.
    QPointer self(this);
    co_await m_panel->load();
    if (!self)
        co_return;
    redraw();
}

// Throws all rows away and builds them anew from m_items. The handlers capture their row's index,
// so each change in the number or order of items must be followed by a call here; otherwise a
// handler would edit or remove a different article.
void AiWritingDialog::rebuildRows()
{
    // Stops at one item, the trailing stretch. The widgets go through deleteLater because the call
    // can come from a click on a button inside the very row being removed.
    while (m_rowColumn->count() > 1) {
        QLayoutItem *item = m_rowColumn->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old boxes are about to be deleted, so their pointers must go now. The list is refilled
    // in row order, which lets extractKeywords find a box by its item's index.
    m_keywordBoxes.clear();
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QJsonObject item = m_items.at(i).toObject();
        const QString number = QString::number(i + 1);
        const bool queued = WritingItems::isQueued(item);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("writingItemRow"));
        row->setFixedHeight(kRowHeight);
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(0, 6, 0, 6);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        TextLabel *label = DialogParts::fieldLabel(QStringLiteral("文章") + number, kLabelWidth);
        grid->addWidget(label, 0, 0);

        auto *title = new TextInput({
            .hint = QStringLiteral("输入文章") + number + QStringLiteral("标题"),
            .readOnly = queued,
            .initialText = JsonRead::text(item.value(kTitle)),
            .onChange = [this, i](const QString &text) { setItemValue(i, kTitle, text); },
            .padding = QMargins(10, 8, 10, 8),
        });
        title->setObjectName(QStringLiteral("itemTitleInput"));
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(4);
        titleRow->addWidget(title, 1);
        // A queued row stays where it is: its writing runs on the back-end whatever the list holds.
        if (m_items.size() >= 2 && !queued) {
            QToolButton *remove = UiHelpers::smallIconButton(commonIcon(QStringLiteral("delete"), Style::grey),
                                                             [this, i] { removeItem(i); }, QStringLiteral("删除"), 24, 18);
            remove->setObjectName(QStringLiteral("removeItemButton"));
            titleRow->addWidget(remove);
        }
        grid->addLayout(titleRow, 0, 1);

        auto *keywords = new TextInput({
            .hint = QStringLiteral("请输入文章") + number + QStringLiteral("需要包含的关键词 多个用,隔开"),
            .readOnly = queued,
            .initialText = JsonRead::textList(item.value(kKeywords)).join(u','),
            .maxLines = 2,
            .onChange = [this, i](const QString &text) {
                // The typed text is split into a list for storage; the box itself keeps the text
                // as typed until the rows are next rebuilt.
                setItemValue(i, kKeywords, QJsonArray::fromStringList(WritingItems::keywordsOf(text)));
            },
            .boxed = true,
            .boxHeight = kKeywordBoxHeight,
        });
        keywords->setObjectName(QStringLiteral("itemKeywordsInput"));
        keywords->setFixedHeight(kKeywordBoxHeight);
        m_keywordBoxes.append(keywords);
        auto *keywordCell = new QWidget;
        auto *keywordGrid = new QGridLayout(keywordCell);
        keywordGrid->setContentsMargins(0, 0, 0, 0);
        keywordGrid->addWidget(keywords, 0, 0);
        TextLabel *extract = UiHelpers::smallWrapText(queued ? QStringLiteral("已排队") : QStringLiteral("提取"),
                                                      queued ? UiHelpers::Action() : UiHelpers::Action([this, i] {
                                                          extractKeywords(i);
                                                      }),
                                                      1, Style::indigoAccent);
        extract->setObjectName(queued ? QStringLiteral("queuedMark") : QStringLiteral("extractButton"));
        if (!queued)
            extract->setToolTip(QStringLiteral("从标题提取关键词"));
        // Placed in the same grid cell as the keyword box, so it lies over the box's top right
        // corner instead of taking a column of its own.
        keywordGrid->addWidget(extract, 0, 0, Qt::AlignTop | Qt::AlignRight);
        grid->addWidget(keywordCell, 1, 1);
        grid->setColumnStretch(1, 1);
        // Inserting at i puts the row after the earlier ones and before the stretch.
        m_rowColumn->insertWidget(i, row);
    }
}

// Changes the data only and leaves the widgets alone, so typing does not destroy the input being
// typed in. Callers that change a value by other means have to update the box or rebuild the rows.
// An index out of range is ignored.
void AiWritingDialog::setItemValue(int index, const QString &key, const QJsonValue &value)
{
    if (index < 0 || index >= m_items.size())
        return;
    // toObject returns a copy, so the changed item has to be put back into the array.
    QJsonObject item = m_items.at(index).toObject();
    item.insert(key, value);
    m_items.replace(index, item);
}

void AiWritingDialog::addItem()
{
    m_items.append(WritingItems::item());
    rebuildRows();
}

void AiWritingDialog::removeItem(int index)
{
    // Keeps at least one row and refuses a queued one, the same conditions under which rebuildRows
    // shows the delete button.
    if (m_items.size() < 2 || index < 0 || index >= m_items.size() ||
        WritingItems::isQueued(m_items.at(index).toObject()))
        return;
    m_items.removeAt(index);
    rebuildRows();
}

void AiWritingDialog::scrollToItem(int index)
{
    // Scrolls to the top of the row before, so that the wanted row has its neighbour above it:
    // index 3 gives 2 * 114 = 228. Index 0 would give -114 and is held at 0.
    m_scroll->verticalScrollBar()->setValue(std::max(0, (index - 1) * kRowHeight));
}

// Asks for confirmation, then fills in keywords from titles: for the clicked row alone, replacing
// what it has, or for every open row that has a title and no keywords yet.
QCoro::Task<> AiWritingDialog::extractKeywords(int index)
{
    QPointer self(this);
    if (index < 0 || index >= m_items.size())
        co_return;
    const QString number = QString::number(index + 1);
    // The clicked row needs a title even if the user would go on to tick the box for all articles.
    if (JsonRead::text(m_items.at(index).toObject().value(kTitle)).isEmpty()) {
        showInfoToast(QStringLiteral("请输入文章") + number + QStringLiteral("的标题"));
        co_return;
    }
    QWidget *content = nullptr;
    // Stays null when there is a single article, which leaves everyItem false and leads to the
    // one-row path.
    QPointer<LabelledCheckbox> all;
    if (m_items.size() >= 2) {
        all = new LabelledCheckbox({.label = UiHelpers::plainText(QStringLiteral("提取所有文章关键词"), {}, 1, Style::text87)});
        all->setObjectName(QStringLiteral("extractAllCheck"));
        content = all;
    } else {
        content = UiHelpers::plainText(QStringLiteral("使用GPT提取标题关键词"), {}, 1, Style::text87);
    }
    // The tick is copied out while the alert is still open, since the checkbox is part of its
    // content. Shared ownership keeps the flag alive for both the handler and this coroutine.
    auto everyItem = std::make_shared<bool>(false);
    ConfirmDialogOptions ask{
        .title = QStringLiteral("提取关键词"),
        .content = content,
        .confirmText = QStringLiteral("提取"),
        .onConfirm = [all, everyItem](AlertDialog *alert) {
            *everyItem = all && all->value();
            alert->finish(true);
        },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(ask));
    if (!self || !confirmed.toBool())
        co_return;
    showStatusToastFor(this);
    const qint64 modelId = m_panel->chosenModelId();
    if (!*everyItem) {
        const QString title = JsonRead::text(m_items.at(index).toObject().value(kTitle));
        const BackendReply reply = co_await takeArticleKeywords(modelId, title);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
        // The index is checked again because the list may have become shorter during the request.
        if (index < m_items.size())
            setItemValue(index, kKeywords, QJsonArray::fromStringList(JsonRead::textList(reply.array(kKeywords))));
        dismissStatusToast();
        // A box takes its text from m_items when it is built, so the rebuild is what makes the new
        // keywords visible.
        rebuildRows();
        co_return;
    }
    for (int i = 0; i < int(m_items.size()); ++i) {
        // Done before the row is tested, so the view also passes over rows that are then skipped.
        scrollToItem(i);
        const QJsonObject item = m_items.at(i).toObject();
        const QString title = JsonRead::text(item.value(kTitle));
        // Keywords already entered are never overwritten on this path, unlike the one-row path
        // above.
        if (WritingItems::isQueued(item) || title.isEmpty() || !JsonRead::textList(item.value(kKeywords)).isEmpty())
            continue;
        const BackendReply reply = co_await takeArticleKeywords(modelId, title);
        if (!self)
            co_return;
        // A failed row is passed over without a message and the next one is tried.
        if (!reply.ok() || i >= m_items.size())
            continue;
        const QStringList keywords = JsonRead::textList(reply.array(kKeywords));
        setItemValue(i, kKeywords, QJsonArray::fromStringList(keywords));
        // The box is set directly, so the other rows and the input focus are left alone while the
        // loop runs.
        if (i < m_keywordBoxes.size())
            m_keywordBoxes.at(i)->setText(keywords.join(u','));
    }
    // Dismisses only a busy overlay; any other content that took its place during the requests
    // stays up.
    if (overlayContent() == OverlayContent::Busy)
        dismissStatusToast();
}

QCoro::Task<> AiWritingDialog::openTitleLines()
{
    QPointer self(this);
    // Only the rows not queued yet are listed and replaced; the queued ones stay first, as they are.
    const QJsonArray open = WritingItems::notQueued(m_items);
    auto *titles = new TitleLinesDialog(open, m_panel->chosenModelId());
    const QJsonValue result = co_await showDialog(titles);
    // Anything but an array means no new list was given, and the rows stay as they are.
    if (!self || !result.isArray())
        co_return;
    m_items = WritingItems::withNotQueued(m_items, result.toArray());
    rebuildRows();
}

// The checks come first, then the publishing question, the writing requests, the publishing
// request and the close. Each early return leaves the dialog open. Pressing the button again does
// not queue an article twice, because accepted rows are marked in m_items and skipped.
QCoro::Task<> AiWritingDialog::start()
{
    QPointer self(this);
    if (!m_panel->validate())
        co_return;
    if (m_panel->chosenModelId() == 0) {
        showInfoToast(QStringLiteral("请选择GPT模型"));
        co_return;
    }
    if (m_panel->languageId() == 0) {
        showInfoToast(QStringLiteral("请指定文章语种"));
        co_return;
    }
    // Comes before the publishing question, so it takes place even if the user declines there.
    m_panel->saveScript(true, true);
    if (m_publish.isEmpty()) {
        // With publishing off the stored key is removed, so the next opening finds no setup.
        if (SettingsStore *store = globals().settings)
            store->remove(publishKey);
    } else {
        ConfirmDialogOptions ask{
            .title = QStringLiteral("发布提醒"),
            .message = QStringLiteral("已开启写完后自动发布到网站，是否继续？"),
            .confirmText = QStringLiteral("继续"),
            .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
        };
        const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(ask));
        if (!self || !confirmed.toBool())
            co_return;
    }

    showStatusToastFor(this, QStringLiteral("正在添加写作任务"));
    // Script, categories, language and model are read once before the loop, so every task of this
    // run gets the same ones even if a control changes between requests.
    const QJsonObject script = m_panel->script();
    const QStringList cateKeys = JsonRead::textList(m_base.value(kCateKeys));
    const QString language = JsonRead::text(script.value(QStringLiteral("language")));
    const qint64 modelId = m_panel->chosenModelId();
    // Optional rather than a plain string, so that a failure with an empty message still counts as
    // one.
    std::optional<QString> firstFailure;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QJsonObject item = m_items.at(i).toObject();
        if (WritingItems::isQueued(item) || WritingItems::isEmpty(item))
            continue;
        WritingTask task{
            .title = JsonRead::text(item.value(kTitle)),
            .keywords = JsonRead::textList(item.value(kKeywords)),
            .cate_keys = cateKeys,
            .language = language,
            .api_id = modelId,
            .script = JsonText::compact(script),
        };
        QCoro::Task<BackendReply> request = addWritingTask(std::move(task));
        const BackendReply reply = co_await std::move(request);
        if (!self)
            co_return;
        // One refused row does not stop the batch. Only the first message is kept, for a single
        // report at the end.
        if (!reply.ok()) {
            if (!firstFailure)
                firstFailure = reply.msg();
            continue;
        }
        QJsonObject article = reply.object(QStringLiteral("article"));
        const qint64 id = RecordList::idOf(article);
        // Answered without the article's id: nothing the list could follow or publishing could
        // name, so the row counts as not queued.
        if (id <= 0)
            continue;
        article.insert(QStringLiteral("msg"), queuedMessage);
        // The article and its id are appended together, so the two lists have the same length and
        // order.
        m_queued.append(article);
        m_queuedIds.append(id);
        // Marked right after the reply rather than after the loop, so what is queued stays
        // recorded even if a later row fails.
        if (i < m_items.size())
            m_items.replace(i, WritingItems::markedQueued(m_items.at(i).toObject(), id));
    }
    rebuildRows();
    // m_queued also holds articles from earlier presses of the button. After a failed publishing
    // request a second press finds no open rows, passes this test and tries the publishing again.
    // The fallback text shows when nothing was queued and no request failed.
    if (m_queued.isEmpty()) {
        showInfoToast(firstFailure.value_or(QStringLiteral("文章标题、关键词请至少填写1项")));
        co_return;
    }
    if (!m_publish.isEmpty()) {
        // Covers all ids queued by this dialog, not just those of this run. The list has at least
        // one entry here, because it grows together with m_queued.
        const std::optional<WritingItems::PublishRange> range = WritingItems::publishRange(m_queuedIds);
        QCoro::Task<BackendReply> request =
            startPublishing(range->min_id, range->max_id, range->exclude_ids, JsonText::compact(m_publish));
        const BackendReply reply = co_await std::move(request);
        if (!self)
            co_return;
        // The writing tasks are already queued at this point, so only publishing is missing. The
        // dialog stays open for another try.
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
    }
    // A row that could not be queued is reported; the rest goes on.
    if (firstFailure)
        showInfoToast(*firstFailure);
    else if (overlayContent() == OverlayContent::Busy)
        dismissStatusToast();
    finish(m_queued);
}

// The arguments are copied before finish(), so opening the route does not depend on the dialog
// still being there.
void AiWritingDialog::writeByHand()
{
    const QJsonObject arguments = m_base;
    finish();
    openRoute(QStringLiteral("/article/edit"), arguments);
}

void AiWritingDialog::redraw()
{
    m_chips->setValue(m_base);
}
