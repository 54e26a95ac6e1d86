/*
 * Shows images in a paged grid and runs searching, marking, deleting and importing as coroutines
 * on the same page object. The grid calls back into the page: fetchPage brings the rows, makeCard
 * builds a tile and bindCard fills it for a row. Changes are sent to the back-end first and
 * applied to the grid after a good reply, followed by redraw(). The page can be destroyed during
 * any wait, so a coroutine that goes on using it afterwards holds a QPointer to it and checks that
 * before touching a member.
 */
#include "articles/ui/album_images_page.h"

#include "articles/article_editor_form.h"
#include "articles/image_requests.h"
#include "articles/ui/image_drop_dialog.h"
#include "articles/ui/image_keyword_dialog.h"
#include "base/json_read.h"
#include "base/list_rows.h"
#include "base/local_file_part.h"
#include "common/dialogs/alert_dialog.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/overlay/overlay.h"
#include "common/pictures/package_picture.h"
#include "common/lists/paged_list_body.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/lists/record_list.h"
#include "common/pictures/remote_pictures.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/frame_icons.h"
#include "frame/page_frame.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Together these give a picture of 180 by 120 pixels: the full tile height, and 1.5 times that in
// width.
constexpr int kTileHeight = 120;
constexpr double kPictureRatio = 1.5;

// The icon the busy overlay shows beside a file that could not be imported.
QLabel *failureIcon()
{
    const int size = overlayStyle().indicatorSize;
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("importFailureIcon"));
    icon->setPixmap(framePixmap(QStringLiteral("warning"), Qt::white, size));
    icon->setFixedSize(size, size);
    return icon;
}

// Entries without a name are skipped so that no stray commas appear: names "a", "" and "b" give
// "a,b". An empty result makes bindCard show its placeholder.
QString keywordNames(const QJsonObject &image)
{
    QStringList names;
    for (const QJsonValue &entry : JsonRead::records(image.value(QStringLiteral("keyword_list")))) {
        const QString name = JsonRead::text(entry.toObject().value(QStringLiteral("name")));
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(u',');
}

// The image a keyword reply carries, laid over the image the keywords were set on and under its
// id; that image as it was when the reply carries none.
QJsonObject withKeywordReply(QJsonObject image, const BackendReply &reply)
{
    // Read before the reply's fields are laid over the image, since one of them may be an id.
    // Fields absent from the reply, such as the path, keep their old values.
    const qint64 id = RecordList::idOf(image);
    const QJsonObject saved = reply.object(QStringLiteral("image"));
    for (auto it = saved.begin(); it != saved.end(); ++it)
        image.insert(it.key(), it.value());
    image.insert(QStringLiteral("id"), id);
    return image;
}
} // namespace

// m_albumId is computed from m_album and m_shownKeyword from m_keyword, so the declaration order
// in the class matters. Starting both keyword members equal makes the first load use the text the
// page was opened with.
AlbumImagesPage::AlbumImagesPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_album(JsonRead::object(arguments.value(QStringLiteral("album")))),
      m_albumId(RecordList::idOf(m_album)), m_keyword(JsonRead::text(arguments.value(QStringLiteral("keyword")))),
      m_shownKeyword(m_keyword)
{
    setObjectName(QStringLiteral("albumImagesPage"));
    m_search = new HeaderSearch({
        .hint = QStringLiteral("关键词搜索图片..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { search(); },
    });
    m_search->input()->setText(m_keyword);
    QList<QWidget *> actions{m_search};
    // Without an album there is nowhere to upload to, so the import button is left out;
    // importImages checks the same condition again.
    if (!m_album.isEmpty()) {
        auto *gap = headerGap(40);
        auto *import = headerAddButton(QStringLiteral("导入图片"), QStringLiteral("导入图片"), QStringLiteral("importImagesButton"));
        connect(import, &QPushButton::clicked, this, &AlbumImagesPage::importImages);
        actions.append(gap);
        actions.append(import);
    }

    m_body = new PagedListBody({
        .names = {.body = QStringLiteral("albumImagesBody"),
                  .count = QStringLiteral("imageCount"),
                  .empty = QStringLiteral("albumImagesEmpty"),
                  .list = QStringLiteral("imageList"),
                  .tiles = QStringLiteral("imageTiles"),
                  .grid = QStringLiteral("imageGrid")},
        .emptyText = QStringLiteral("暂无图片，点击右上角导入图片。"),
        .countText =
            [this](const PagedTileGrid &grid) -> QString {
                return QStringLiteral("共发现 ") + QString::number(grid.total()) + QStringLiteral(" 张图片 ") +
                       m_info;
            },
        .countBand = true,
        .grid =
            {
                .maxTileWidth = 400,
                .tileHeight = kTileHeight,
                .spacing = 10,
                .listKey = QStringLiteral("image_list"),
                .fetchPage = [this](int page) { return fetchPage(page); },
                .makeCard = [this] { return makeCard(); },
                .bind = [this](QWidget *tile, int row) { bindCard(tile, row); },
            },
    });
    // Has to be set before load() runs, because loading, binding and the tile buttons all reach
    // the grid through this pointer.
    m_grid = m_body->grid();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The back result starts as an empty object and is replaced as images are imported or deleted,
    // so closing the page needs no further step.
    m_frame = new PageFrame(m_body, PageFrameOptions{
                                      .title = JsonRead::text(m_album.value(QStringLiteral("name"))),
                                      .actions = actions,
                                      .backResult = QJsonObject(),
                                      .bodyPadding = QMargins(15, 10, 15, 15),
                                  });
    layout->addWidget(m_frame);
    redraw();
    // The task is not awaited: a QCoro task starts at once and carries on after its handle is
    // dropped, so the constructor returns while the first page is still loading.
    load();
}

AlbumImagesPage::~AlbumImagesPage() = default;

QScrollArea *AlbumImagesPage::scrollArea() const
{
    return m_body->scrollArea();
}

qint64 AlbumImagesPage::shownTotal() const
{
    return m_grid->total();
}

QCoro::Task<> AlbumImagesPage::load()
{
    QPointer self(this);
    co_await awaitWithBusy(this, m_grid->reset());
    if (!self)
        co_return;
    redraw();
}

QCoro::Task<BackendReply> AlbumImagesPage::fetchPage(int page)
{
    // Every page of one list asks with the text that list was searched with.
    QList<qint64> albumIds;
    // Left empty when the page was opened by keyword alone, which searches all albums.
    if (!m_album.isEmpty())
        albumIds.append(m_albumId);
    const QString keyword = m_shownKeyword;
    auto reply = co_await searchImages(page, albumIds, keyword);
    co_return reply;
}

QCoro::Task<> AlbumImagesPage::search()
{
    QPointer self(this);
    if (m_keyword.isEmpty())
        co_return;
    // Must happen before reset(), as fetchPage reads this member. If the list was searched with
    // "cat" and "dog" is typed but not searched, the next page still asks for "cat".
    m_shownKeyword = m_keyword;
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    // The redraw below runs after a failure too, so the page reflects the state the reset left
    // behind.
    if (!reply.ok())
        showErrorToast(reply.msg());
    redraw();
}

QCoro::Task<> AlbumImagesPage::markKeywords(qint64 id)
{
    QPointer self(this);
    const QJsonObject image = m_grid->row(id);
    if (image.isEmpty())
        co_return;
    const QStringList keywords = JsonRead::textList(image.value(QStringLiteral("keywords")));
    // The 0 marks an existing image; importImages passes the number of dropped files instead.
    auto *dialog = new ImageKeywordDialog(0, keywords);
    const QJsonValue result = co_await showDialog(dialog);
    // A result that is no array means the dialog was left without a choice. An empty array is a
    // valid choice and is saved as having no keywords.
    if (!self || !result.isArray())
        co_return;
    showStatusToastFor(this, QStringLiteral("正在保存"));
    const QStringList chosen = JsonRead::textList(result);
    const BackendReply reply = co_await setImageKeywords(id, chosen);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The row is fetched again because the list may have been reloaded or the image removed while
    // the dialog was open and the request ran. Merging into the earlier copy could bring back old
    // values.
    const QJsonObject row = m_grid->row(id);
    if (row.isEmpty())
        co_return;
    m_grid->replace(id, withKeywordReply(row, reply));
    redraw();
}

// The confirm handler starts deleteConfirmed and passes it the alert, so the question can be
// closed once the image is gone. The pointer is guarded because the alert may disappear during the
// request.
QCoro::Task<> AlbumImagesPage::confirmDelete(qint64 id)
{
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除图片"),
        .message = QStringLiteral("确认删除当前图片？"),
        .onConfirm = [this, id](AlertDialog *alert) { deleteConfirmed(id, QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, options);
}

QCoro::Task<> AlbumImagesPage::deleteConfirmed(qint64 id, QPointer<AlertDialog> alert)
{
    QPointer self(this);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, deleteImage(id));
    // Without a reply nothing is removed from the grid, and the alert is not finished from here.
    if (!self || !reply)
        co_return;
    m_grid->remove(id);
    // The count is 0 for an image that was not imported on this page, and the back result then
    // stays. After importing A and B, deleting B makes A the back result, deleting A keeps B, and
    // deleting both gives an empty object.
    if (m_imported.removeIf([id](const QJsonObject &image) { return RecordList::idOf(image) == id; }) > 0) {
        // The album's cover is the last picture imported that is still there, if any.
        m_lastImported = m_imported.isEmpty() ? QJsonObject() : m_imported.last();
        m_frame->setBackResult(m_lastImported);
    }
    redraw();
    if (alert)
        alert->finish(true);
}

// Asks for the files, then for keywords shared by all of them, then handles the files strictly one
// after another. A file that fails is reported and skipped, so it does not stop the rest.
QCoro::Task<> AlbumImagesPage::importImages()
{
    QPointer self(this);
    if (m_album.isEmpty())
        co_return;
    const QJsonValue dropped = co_await showDialog(new ImageDropDialog);
    if (!self)
        co_return;
    const QStringList paths = JsonRead::textList(dropped);
    if (!dropped.isArray() || paths.isEmpty())
        co_return;
    auto *keywordDialog = new ImageKeywordDialog(int(paths.size()), QStringList());
    const QJsonValue marked = co_await showDialog(keywordDialog);
    if (!self)
        co_return;
    // Leaving the keyword dialog gives up the whole import before anything is uploaded. An empty
    // array goes on and uploads without keywords.
    if (!marked.isArray()) {
        showInfoToast(QStringLiteral("已取消图片上传"));
        co_return;
    }
    const QStringList keywords = JsonRead::textList(marked);
    showStatusToastFor(this, QStringLiteral("正在导入图片"));
    const QMimeDatabase types;
    int imported = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        // The type is taken from the file name's extension alone, without reading the contents; an
        // unknown extension gives Qt's general application/octet-stream.
        const QByteArray mediaType = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
        // Read inside the loop, so the contents of the dropped files are not all loaded up front.
        std::optional<FilePart> file = readLocalFilePart(path, mediaType);
        if (!file) {
            // A folder, or a file that cannot be read: named with the failure, and the next follows.
            showStatusToastFor(this, QFileInfo(path).fileName(), failureIcon());
            continue;
        }
        const BackendReply uploaded = co_await uploadImage(m_albumId, std::move(*file));
        if (!self)
            co_return;
        if (!uploaded.ok()) {
            showStatusToastFor(this, uploaded.msg(), failureIcon());
            continue;
        }
        QJsonObject image = uploaded.object(QStringLiteral("image"));
        if (RecordList::idOf(image) <= 0) {
            // Answered without the image or its id: nothing that could be shown, marked or
            // deleted, so it counts as failed.
            showStatusToastFor(this, QFileInfo(path).fileName(), failureIcon());
            continue;
        }
        // Keywords take a second request because the upload carries only the album and the file,
        // and they need the id that the upload's reply brings.
        if (!keywords.isEmpty()) {
            const BackendReply tagged = co_await setImageKeywords(RecordList::idOf(image), keywords);
            if (!self)
                co_return;
            if (!tagged.ok()) {
                showStatusToastFor(this, tagged.msg(), failureIcon());
                continue;
            }
            image = withKeywordReply(image, tagged);
        }
        // Reached only when every request for this file succeeded. The back result is renewed for
        // each image, so leaving the page halfway through returns the last one finished.
        m_grid->prepend(image);
        m_lastImported = image;
        m_imported.append(image);
        m_frame->setBackResult(image);
        // Shows the position among the dropped files, not the number of successes. With three
        // files of which the second fails, the line reads 1/3, then 3/3, and the closing text
        // reports 2.
        m_info = QStringLiteral("导入图片 ") + QString::number(i + 1) + u'/' + QString::number(paths.size());
        ++imported;
        redraw();
    }
    dismissStatusToast();
    m_info = QStringLiteral("已导入") + QString::number(imported) + QStringLiteral("张图片");
    redraw();
}

// Builds a tile without any image data, since the grid reuses tiles for different rows. The object
// names given here are what bindCard searches for.
QWidget *AlbumImagesPage::makeCard()
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("imageTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(10);
    auto *picture = new PackagePicture(QString());
    picture->setObjectName(QStringLiteral("imagePicture"));
    picture->setFixedSize(int(kTileHeight * kPictureRatio), kTileHeight);
    row->addWidget(picture);
    TextLabel *keywords = UiHelpers::smallWrapText(QString(), {}, 4);
    keywords->setObjectName(QStringLiteral("imageKeywords"));
    row->addWidget(keywords, 1, Qt::AlignVCenter);

    // The two buttons over the picture's top right corner; each acts on the image the tile
    // shows when it is pressed.
    const auto idNow = [this, tile] { return m_grid->cardGrid()->keyOf(tile); };
    // Laying the buttons out on the picture itself makes them its children, so they are drawn over
    // it; the stretch in front pushes them to the right.
    auto *buttons = new QHBoxLayout(picture);
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    QToolButton *remove = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("delete"), Qt::white),
        [this, idNow] {
            if (const qint64 id = idNow(); id > 0)
                confirmDelete(id);
        },
        QStringLiteral("删除图片"), 26, 18);
    remove->setObjectName(QStringLiteral("deleteImageButton"));
    buttons->addWidget(remove, 0, Qt::AlignTop);
    QToolButton *mark = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("edit"), Qt::white),
        [this, idNow] {
            if (const qint64 id = idNow(); id > 0)
                markKeywords(id);
        },
        QStringLiteral("标记关键词"), 26, 18);
    mark->setObjectName(QStringLiteral("markKeywordsButton"));
    buttons->addWidget(mark, 0, Qt::AlignTop);
    return tile;
}

void AlbumImagesPage::bindCard(QWidget *tile, int row)
{
    const QJsonObject &image = m_grid->store()->at(row);
    tile->setProperty("imageId", m_grid->store()->keyAt(row));
    // The lookup result is used unchecked, so the names and widget types must match those in
    // makeCard. Every binding overwrites the id, picture and text, which keeps a reused tile from
    // showing parts of its previous image.
    tile->findChild<PackagePicture *>(QStringLiteral("imagePicture"))
        ->setAddress(RemotePictures::backendAddress(JsonRead::text(image.value(QStringLiteral("path")))));
    const QString names = keywordNames(image);
    tile->findChild<TextLabel *>(QStringLiteral("imageKeywords"))
        ->setText(names.isEmpty() ? QStringLiteral("未标记关键词") : names);
}

// The count line includes m_info, which the grid knows nothing about, so code that changes that
// text calls this afterwards.
void AlbumImagesPage::redraw()
{
    m_body->redraw();
}
