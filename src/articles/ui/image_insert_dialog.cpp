/*
 * Collects the choices for placing images in articles and closes with them as one JSON object. All
 * state lives in m_choice: the widgets' callbacks change it and most then call redraw(), which
 * writes it back to every control, so controls that depend on each other stay in step. The
 * constructor builds the form from the stored options and starts the loading of accounts and
 * albums; when that ends, the album tiles are built and the form is redrawn. Inserting checks the
 * form, stores the choices for the next opening and finishes.
 */
#include "articles/ui/image_insert_dialog.h"

#include "articles/image_requests.h"
#include "articles/ui/album_tile.h"
#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/first_loads.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/forms/number_stepper.h"
#include "common/overlay/overlay.h"
#include "common/lists/record_list.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "writing/api_account_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString ImageInsertDialog::optionsKey = QStringLiteral("article_insert_img");
const QString ImageInsertDialog::sourceKey = QStringLiteral("image_select_gpt");

namespace {
constexpr int kContentWidth = 520;
constexpr int kContentHeight = 470;
constexpr int kLabelWidth = 60;
constexpr int kStepperWidth = 85;

// A missing settings store and a key never written both read as empty text, so the parsers called
// on the result have to accept that.
QString stored(const QString &key)
{
    return globals().settings ? globals().settings->getString(key).value_or(QString()) : QString();
}

// Words of the options sentence, never cut.
TextLabel *sentencePart(const QString &text)
{
    TextLabel *label = UiHelpers::plainText(text, {}, 1, Style::text87);
    label->setFixedWidth(label->sizeHint().width());
    return label;
}

// Starts a row with a label of fixed width, so the fields of all rows begin at the same place, and
// returns it for the caller to fill.
QHBoxLayout *labelledRow(QVBoxLayout *column, const QString &label, Qt::Alignment labelAlignment = Qt::AlignVCenter)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    TextLabel *text = DialogParts::fieldLabel(label, kLabelWidth);
    // "本地\n图库" stands on two lines.
    text->setMaxLines(int(label.count(u'\n')) + 1);
    row->addWidget(text, 0, labelAlignment);
    column->addLayout(row);
    return row;
}
} // namespace

// m_choice is read before any widget exists because the boxes and the stepper below take their
// first values from it.
ImageInsertDialog::ImageInsertDialog(QWidget *parent)
    : DialogLayer(parent), m_choice(ImageInsertChoice::parseOptions(stored(optionsKey)))
{
    setObjectName(QStringLiteral("imageInsertDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("图库配图"), QStringLiteral("imageInsertContent"),
                                                    kContentWidth, kContentHeight);
    column->setSpacing(12);

    QHBoxLayout *sourceRow = labelledRow(column, QStringLiteral("模型"));
    m_sourceSelect = new DropdownSelect({
        .hint = QStringLiteral("使用本地图库"),
        .onChange = [this](const QString &value) { changeSource(value); },
    });
    m_sourceSelect->setObjectName(QStringLiteral("imageSourceSelect"));
    sourceRow->addWidget(m_sourceSelect, 1);

    QHBoxLayout *albumRow = labelledRow(column, QStringLiteral("本地\n图库"), Qt::AlignTop);
    m_albumArea = new QStackedWidget;
    m_albumArea->setObjectName(QStringLiteral("imageAlbumArea"));
    auto *empty = new EmptyStateView(QStringLiteral("暂无图片，请进入图库创建相册。"));
    empty->setObjectName(QStringLiteral("noImageAlbums"));
    // The order of the two pages matters: redrawAlbums() picks them by index, 0 for this empty
    // view and 1 for the scrolled grid.
    m_albumArea->addWidget(empty);
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 6, 0);
    m_grid = new TileGrid({.maxTileWidth = 200, .aspectRatio = 1.5, .spacing = 10});
    m_grid->setObjectName(QStringLiteral("imageAlbumChoices"));
    holderColumn->addWidget(m_grid);
    holderColumn->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(holder);
    scroll->setObjectName(QStringLiteral("imageAlbumScroll"));
    m_albumArea->addWidget(scroll);
    albumRow->addWidget(m_albumArea, 1);
    column->addLayout(albumRow, 1);

    QHBoxLayout *alignRow = labelledRow(column, QStringLiteral("图片位置"));
    alignRow->setSpacing(20);
    // The empty value stands for the default position; it gets the word "default" in the box's
    // object name.
    const QList<std::pair<QString, QString>> aligns{{QString(), QStringLiteral("默认")},
                                                    {QStringLiteral("left"), QStringLiteral("左对齐")},
                                                    {QStringLiteral("center"), QStringLiteral("居中")},
                                                    {QStringLiteral("right"), QStringLiteral("右对齐")}};
    for (const auto &[align, text] : aligns) {
        // Each box shows whether its value equals the one stored position, so after a redraw no
        // two of them can be ticked.
        auto *box = new LabelledCheckbox({
            .value = m_choice.align() == align,
            .label = UiHelpers::plainText(text, {}, 1, Style::text87),
            .onChange = [this, align](bool ticked) {
                m_choice.setAlign(align, ticked);
                redraw();
            },
            .followsEveryUpdate = true,
        });
        box->setObjectName(QStringLiteral("align_") + (align.isEmpty() ? QStringLiteral("default") : align));
        alignRow->addWidget(box);
        m_alignBoxes.append({align, box});
    }
    alignRow->addStretch(1);

    QHBoxLayout *optionRow = labelledRow(column, QStringLiteral("配图选项"));
    optionRow->setSpacing(0);
    m_sectionsBox = new LabelledCheckbox({
        .value = m_choice.sections(),
        .label = UiHelpers::plainText(QStringLiteral("优先按h2段落"), {}, 1, Style::text87),
        .onChange = [this](bool on) {
            m_choice.setSections(on);
            redraw();
        },
        .followsEveryUpdate = true,
    });
    m_sectionsBox->setObjectName(QStringLiteral("sectionsBox"));
    m_sectionsBox->setToolTip(QStringLiteral("依据h2标题分段每个段落插入1张图"));
    optionRow->addWidget(m_sectionsBox);
    optionRow->addSpacing(15);
    // Kept as a member although the checkbox shows it, because redraw() changes its words with the
    // sections option.
    m_distanceLabel = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_distanceLabel->setObjectName(QStringLiteral("distanceLabel"));
    m_distanceBox = new LabelledCheckbox({
        .value = m_choice.distance(),
        .label = m_distanceLabel,
        .onChange = [this](bool on) {
            m_choice.setDistance(on);
            redraw();
        },
        .followsEveryUpdate = true,
    });
    m_distanceBox->setObjectName(QStringLiteral("distanceBox"));
    optionRow->addWidget(m_distanceBox);
    // The check doubles as the way the number reaches m_choice: it stores the value and reports no
    // error. Unlike the boxes' callbacks it does not call redraw().
    m_every = new NumberStepper({
        .hint = QStringLiteral("100"),
        .initialText = QString::number(m_choice.every()),
        .minimum = 0,
        .valueCheck = [this](qint64 value) -> std::optional<QString> {
            m_choice.setEvery(value);
            return std::nullopt;
        },
        .keepText = false,
    });
    m_every->setObjectName(QStringLiteral("everyStepper"));
    m_every->setFixedWidth(kStepperWidth);
    optionRow->addWidget(m_every);
    optionRow->addWidget(sentencePart(QStringLiteral(" 个字符插入1张图")));
    optionRow->addStretch(1);

    QPushButton *insertButton =
        DialogParts::actionButton(QStringLiteral("插入"), QStringLiteral("primary"), QStringLiteral("insertButton"));
    insertButton->setDefault(true);
    connect(insertButton, &QPushButton::clicked, this, &ImageInsertDialog::insert);
    column->addWidget(DialogParts::buttonRow({insertButton}));

    // Albums come first, since redraw() goes through the boxes that redrawAlbums() registers.
    // Nothing has loaded yet, so this first pass shows the empty view.
    redrawAlbums();
    redraw();
    load();
}

QCoro::Task<> ImageInsertDialog::load()
{
    QPointer self(this);
    showStatusToastFor(this);
    std::vector<QCoro::Task<BackendReply>> loads;
    // Calling a loader already starts its request, so both run side by side before either is
    // awaited. Each puts its records where they belong by itself; the replies are handed on for
    // the shared waiting.
    loads.push_back(loadAccounts());
    loads.push_back(loadAlbums());
    co_await awaitFirstLoads(this, std::move(loads));
    // The outcome of the wait is not looked at: a failed load needs the redraw too, as it can
    // change which albums count as chosen.
    if (!self || isFinished())
        co_return;
    redrawAlbums();
    redraw();
}

QCoro::Task<BackendReply> ImageInsertDialog::loadAccounts()
{
    QPointer self(this);
    const QString type = QStringLiteral("image");
    BackendReply reply = co_await searchApiAccounts(type);
    // The remembered source is applied together with the account list; when the request fails,
    // neither is touched.
    if (self && reply.ok())
        m_choice.applyAccounts(reply.records(QStringLiteral("account_list")),
                               ImageInsertChoice::parseSource(stored(sourceKey)));
    co_return reply;
}

QCoro::Task<BackendReply> ImageInsertDialog::loadAlbums()
{
    QPointer self(this);
    BackendReply reply = co_await searchImageAlbums();
    if (!self)
        co_return reply;
    QList<qint64> listed;
    if (reply.ok()) {
        for (const QJsonValue &album : reply.records(QStringLiteral("album_list"))) {
            // Appends without clearing first, which relies on load() running once per dialog.
            m_albums.append(album);
            listed.append(RecordList::idOf(album));
        }
    }
    // Runs after a failure too, with an empty list. With albums 3 and 8 remembered and 8 and 9
    // listed, only 8 stays chosen.
    m_choice.keepListedAlbums(listed);
    co_return reply;
}

// Takes the text by value because a reference parameter could dangle once the coroutine is
// suspended. Every way out ends in redraw(), unless the dialog is gone, so the select shows the
// source m_choice really holds and not the entry just clicked.
QCoro::Task<> ImageInsertDialog::changeSource(QString value)
{
    QPointer self(this);
    const qint64 id = value.toLongLong();
    std::optional<QJsonObject> choice = m_choice.sourceChoice(id);
    // No known source has this id; text that is no number gives id 0 and is looked up like any
    // other.
    if (!choice) {
        redraw();
        co_return;
    }
    if (ImageInsertChoice::needsSetup(*choice)) {
        const QJsonObject account = *choice;
        const std::optional<QJsonObject> saved = co_await DialogLauncher::openApiAccountDialog(account);
        if (!self)
            co_return;
        // The account dialog was left without saving, so the account still cannot be used and the
        // former source stays.
        if (!saved || saved->isEmpty()) {
            redraw();
            co_return;
        }
        // The account was deleted in its dialog, so its entry goes as well; the presence of the
        // key decides, not its value.
        if (saved->contains(QStringLiteral("is_del"))) {
            m_choice.removeChoice(id);
            redraw();
            co_return;
        }
        m_choice.replaceChoice(*saved);
        // Looked up again because the copy taken before the dialog still holds the account as it
        // was before the setup.
        choice = m_choice.sourceChoice(RecordList::idOf(*saved));
        if (!choice) {
            redraw();
            co_return;
        }
    }
    // Reached only with a source that needed no setup or that has just been saved.
    m_choice.chooseSource(*choice);
    redraw();
}

void ImageInsertDialog::insert()
{
    // At least one way of placing must be on; both together are allowed. The dialog stays open
    // after the toast.
    if (!m_choice.distance() && !m_choice.sections()) {
        showInfoToast(QStringLiteral("请设置配图选项"));
        return;
    }
    if (!FormValidator{m_every}.validate())
        return;
    // Taken after the validation, so the checked form is what gets read. The same object is stored
    // and returned, which makes the next opening start from exactly what was inserted.
    const QJsonObject result = m_choice.result();
    // Without a settings store the dialog still closes with its result; the choices are just not
    // remembered.
    if (globals().settings) {
        globals().settings->setString(sourceKey, JsonText::compact(m_choice.storedSource()));
        globals().settings->setString(optionsKey, JsonText::compact(result));
    }
    finish(result);
}

QWidget *ImageInsertDialog::makeTile(const QJsonObject &album)
{
    const qint64 id = RecordList::idOf(album);
    // The box and the tile around it change the same choice: the box sets the state it reports, a
    // tap on the tile flips the current one. The redraw after either brings the box in line.
    auto *box = new LabelledCheckbox({
        .value = m_choice.isAlbumChosen(id),
        .boxSize = 16,
        .onChange = [this, id](bool chosen) {
            m_choice.setAlbumChosen(id, chosen);
            redraw();
        },
        .followsEveryUpdate = true,
    });
    box->setObjectName(QStringLiteral("albumChoiceBox"));
    // Registered by id so that redraw() can update the tick without building the tile again.
    m_albumBoxes.insert(id, box);
    auto *tile = new AlbumTile(album, {.coverRatio = 1.6,
                                       .onTap =
                                           [this, id] {
                                               m_choice.toggleAlbum(id);
                                               redraw();
                                           },
                                       .corner = box});
    tile->setObjectName(QStringLiteral("albumChoice"));
    return tile;
}

void ImageInsertDialog::redrawAlbums()
{
    // Emptied before the tiles are made, because makeTile() fills it anew and no pointer to a box
    // of the replaced tiles may remain for redraw() to use.
    m_albumBoxes.clear();
    QList<QWidget *> tiles;
    for (const QJsonValue &album : std::as_const(m_albums))
        tiles.append(makeTile(album.toObject()));
    m_grid->setTiles(tiles);
    m_albumArea->setCurrentIndex(tiles.isEmpty() ? 0 : 1);
}

// Writes m_choice to the controls and reads nothing back. It keeps the existing album tiles, so
// after a change to m_albums redrawAlbums() has to run first.
void ImageInsertDialog::redraw()
{
    // The selected id travels as decimal text, 12 as "12", which changeSource() turns back into a
    // number.
    m_sourceSelect->setEntries(m_choice.sources(), QString::number(m_choice.sourceId()));
    for (auto it = m_albumBoxes.cbegin(); it != m_albumBoxes.cend(); ++it)
        it.value()->setValue(m_choice.isAlbumChosen(it.key()));
    for (const auto &[align, box] : std::as_const(m_alignBoxes))
        box->setValue(m_choice.align() == align);
    m_sectionsBox->setValue(m_choice.sections());
    m_distanceBox->setValue(m_choice.distance());
    // With sections on, the distance applies where there are none, so the sentence begins with
    // "如果没有则每"; otherwise it is plainly "每 100 个字符插入1张图".
    m_distanceLabel->setText(m_choice.sections() ? QStringLiteral("如果没有则每 ") : QStringLiteral("每 "));
    // The width is fixed again after each change of text, or the longer wording would be cut to
    // the width of the shorter one.
    m_distanceLabel->setFixedWidth(m_distanceLabel->sizeHint().width());
    m_every->setInitialText(QString::number(m_choice.every()));
}
