/*
 * Lets the user choose code groups and two numbers, and closes with them as JSON. m_options holds
 * the choices, while tiles and checkboxes merely display them, so the tiles can be rebuilt without
 * losing a choice. load() fills m_groups and has redrawGroups() build the tiles; later taps go
 * through toggle() or choose() to redrawChoices(), which updates the marks on the existing tiles.
 * The steppers write their numbers into m_options when their checks run, which insert() brings
 * about before it closes the dialog.
 */
#include "codes/ui/code_insert_dialog.h"

#include "base/json_read.h"
#include "codes/code_library_requests.h"
#include "common/style/bordered_box.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/forms/number_stepper.h"
#include "common/lists/record_list.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 520;
constexpr int kGroupAreaHeight = 300;
constexpr int kLabelWidth = 40;
constexpr int kStepperWidth = 86;

// Words of the options sentence, never cut.
TextLabel *sentencePart(const QString &text)
{
    TextLabel *label = UiHelpers::plainText(text, {}, 1, Style::text87);
    // A fixed width equal to the text's own size hint stops the layout from squeezing the label
    // when the row is tight.
    label->setFixedWidth(label->sizeHint().width());
    return label;
}
} // namespace

CodeInsertDialog::CodeInsertDialog(QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("codeInsertDialog"));
    // As high as the 300-high group grid, the options and the button need.
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("插入代码"),
                                                    QStringLiteral("codeInsertContent"), kContentWidth);
    column->setSpacing(12);

    auto *groupRow = new QHBoxLayout;
    groupRow->setSpacing(10);
    groupRow->addWidget(DialogParts::fieldLabel(QStringLiteral("分组"), kLabelWidth), 0, Qt::AlignTop);
    // The order of adding matters: the note becomes index 0 and the scrolled grid index 1, the
    // numbers redrawGroups() switches between.
    m_groupArea = new QStackedWidget;
    m_groupArea->setObjectName(QStringLiteral("codeGroupArea"));
    m_groupArea->setFixedHeight(kGroupAreaHeight);
    auto *empty = new EmptyStateView(QStringLiteral("暂无代码，请进入代码库创建分组。"));
    empty->setObjectName(QStringLiteral("noCodeGroups"));
    m_groupArea->addWidget(empty);
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 6, 0);
    m_grid = new TileGrid({.maxTileWidth = 200, .aspectRatio = 2.0, .spacing = 10});
    m_grid->setObjectName(QStringLiteral("codeGroupChoices"));
    holderColumn->addWidget(m_grid);
    // Takes up the spare height, so that a few tiles stay at the top instead of being spread over
    // the area.
    holderColumn->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(holder);
    scroll->setObjectName(QStringLiteral("codeGroupScroll"));
    m_groupArea->addWidget(scroll);
    groupRow->addWidget(m_groupArea, 1);
    column->addLayout(groupRow);

    auto *optionRow = new QHBoxLayout;
    optionRow->setSpacing(0);
    optionRow->addWidget(DialogParts::fieldLabel(QStringLiteral("选项"), kLabelWidth));
    optionRow->addSpacing(10);
    optionRow->addWidget(sentencePart(QStringLiteral("每 ")));
    // The stepper starts from the value in m_options and its check writes back there. The check
    // never returns a message, so its job is handing over the number rather than refusing it.
    m_every = new NumberStepper({
        .hint = QStringLiteral("100"),
        .initialText = QString::number(m_options.every()),
        .minimum = CodeInsertOptions::smallestEvery,
        .valueCheck = [this](qint64 value) -> std::optional<QString> {
            m_options.setEvery(value);
            return std::nullopt;
        },
    });
    m_every->setObjectName(QStringLiteral("everyStepper"));
    m_every->setFixedWidth(kStepperWidth);
    optionRow->addWidget(m_every);
    optionRow->addWidget(sentencePart(QStringLiteral(" 个字符插入1条代码")));
    optionRow->addWidget(sentencePart(QStringLiteral("，每篇文章最多插入")));
    // Works like the stepper before it, with its own minimum and its own setter.
    m_max = new NumberStepper({
        .hint = QStringLiteral("10"),
        .initialText = QString::number(m_options.max()),
        .minimum = CodeInsertOptions::smallestMax,
        .valueCheck = [this](qint64 value) -> std::optional<QString> {
            m_options.setMax(value);
            return std::nullopt;
        },
    });
    m_max->setObjectName(QStringLiteral("maxStepper"));
    m_max->setFixedWidth(kStepperWidth);
    optionRow->addWidget(m_max);
    optionRow->addWidget(sentencePart(QStringLiteral(" 条")));
    optionRow->addStretch(1);
    column->addLayout(optionRow);

    QPushButton *insertButton =
        DialogParts::actionButton(QStringLiteral("插入"), QStringLiteral("primary"), QStringLiteral("insertButton"));
    connect(insertButton, &QPushButton::clicked, this, &CodeInsertDialog::insert);
    column->addWidget(DialogParts::buttonRow({insertButton}));

    // With m_groups still empty this selects the note, which stays until load() has brought
    // groups.
    redrawGroups();
    load();
}

// Runs once, from the constructor. If no reply comes, or the dialog has gone meanwhile, nothing is
// changed.
QCoro::Task<> CodeInsertDialog::load()
{
    QPointer self(this);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, searchCodeGroups());
    if (!self || !reply)
        co_return;
    // Appending suits the single load; loading a second time would list the groups twice unless
    // m_groups were cleared first.
    for (const QJsonValue &group : reply->records(QStringLiteral("group_list")))
        m_groups.append(group);
    redrawGroups();
}

// Closes the dialog even if no group is chosen; the opener gets the options and has to deal with
// an empty choice.
void CodeInsertDialog::insert()
{
    // The check hands both steppers' values to the options (an empty field as its smallest
    // value); whatever it says, the options go back as they stand.
    FormValidator{m_every, m_max}.validate();
    finish(m_options.toJson());
}

// A tap anywhere on the tile flips the choice: a first tap on group 7 chooses it, a second one
// drops it. The tiles are kept, including the one being tapped, and just their marks change.
void CodeInsertDialog::toggle(qint64 id)
{
    m_options.toggle(id);
    redrawChoices();
}

// Passes on the checkbox's new state instead of flipping the stored one, so the options follow
// what the box says.
void CodeInsertDialog::choose(qint64 id, bool chosen)
{
    m_options.setChosen(id, chosen);
    redrawChoices();
}

// Builds the tile of one group with its marks already matching m_options, and registers its
// checkbox in m_boxes. It is therefore meant to be called from redrawGroups(), which clears that
// map first.
QWidget *CodeInsertDialog::makeTile(const QJsonObject &group)
{
    const qint64 id = RecordList::idOf(group);
    auto *area = new TapArea([this, id] { toggle(id); });
    area->setObjectName(QStringLiteral("codeGroupChoiceTap"));
    auto *tileColumn = new QVBoxLayout(area);
    tileColumn->setContentsMargins(12, 10, 8, 8);
    tileColumn->setSpacing(4);
    TextLabel *name = UiHelpers::boldText(JsonRead::text(group.value(QStringLiteral("name"))), {}, 2);
    name->setObjectName(QStringLiteral("codeGroupChoiceName"));
    // The name would otherwise be in the way of the tap area; with this, clicks on it count as
    // taps on the tile.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    tileColumn->addWidget(name);
    tileColumn->addStretch(1);
    auto *box = new LabelledCheckbox({
        .value = m_options.isChosen(id),
        .onChange = [this, id](bool chosen) { choose(id, chosen); },
    });
    box->setObjectName(QStringLiteral("codeGroupChoiceBox"));
    tileColumn->addWidget(box, 0, Qt::AlignRight);
    // One box is held per id, so groups need distinct ids: with a repeated id the later box would
    // replace the earlier one here and the earlier would no longer be updated.
    m_boxes.insert(id, box);

    auto *tile = new BorderedBox(area, 1, m_options.isChosen(id));
    tile->setObjectName(QStringLiteral("codeGroupChoice"));
    // redrawChoices() reads this property back to learn which group the tile stands for.
    tile->setProperty("groupId", id);
    return tile;
}

void CodeInsertDialog::redrawGroups()
{
    // Cleared before the new tiles are made, because makeTile() fills the map again and the old
    // entries belong to tiles about to be replaced.
    m_boxes.clear();
    QList<QWidget *> tiles;
    for (const QJsonValue &group : std::as_const(m_groups))
        tiles.append(makeTile(group.toObject()));
    m_grid->setTiles(tiles);
    // With no tiles the note at index 0 shows, otherwise the scrolled grid at index 1.
    m_groupArea->setCurrentIndex(tiles.isEmpty() ? 0 : 1);
}

// Brings both marks of a tile, checkbox and selected border, in line with m_options. Either can
// lag behind: a tap on the tile does not set the box, and a click on the box does not set the
// border.
void CodeInsertDialog::redrawChoices()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setValue(m_options.isChosen(it.key()));
    for (QWidget *tile : m_grid->tiles()) {
        // The grid hands its tiles back as plain widgets, so the cast recovers the BorderedBox
        // that makeTile() returned.
        if (auto *box = qobject_cast<BorderedBox *>(tile))
            box->setSelected(m_options.isChosen(tile->property("groupId").toLongLong()));
    }
}
