// The image albums "/image" and an album's images "/article/image/list" against the fake
// back-end: the album tiles and their dialog (a new album first, never one answered without its
// record; a refused rename, a delete), the keyword search, covers after an import; the images'
// count line, keyword marking with the dialog's parsing, deletes that keep the total, the keyword
// mode, and the import of dropped files one after the other with a failing one in the middle.
#include "articles_ui_support.h"

#include "articles/ui/album_dialog.h"
#include "articles/ui/album_images_page.h"
#include "articles/ui/album_tile.h"
#include "articles/ui/image_albums_page.h"
#include "articles/ui/image_drop_dialog.h"
#include "articles/ui/image_keyword_dialog.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/file_drop_area.h"
#include "common/forms/header_search.h"
#include "common/pictures/package_picture.h"
#include "base/list_rows.h"
#include "common/lists/paged_list_body.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/tap_area.h"
#include "common/lists/tile_grid.h"
#include "frame/page_frame.h"
#include "support/file_drops.h"
#include "support/dialog_waits.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {
// Serves both as a row of the album list and as the record that a save answers with.
QJsonObject album(qint64 id, const QString &name, const QString &thumbnail = {})
{
    return QJsonObject{{"id", id}, {"name", name}, {"thumbnail", thumbnail}};
}

// Keywords appear twice, as plain texts and as objects with a name, both built from the same list.
// Without a path one is derived from the id, so image(40) has "/upload/images/40.png" and a cover
// can be traced back to its image.
QJsonObject image(qint64 id, const QStringList &keywords = {}, const QString &path = {})
{
    QJsonArray names;
    for (const QString &keyword : keywords)
        names.append(QJsonObject{{"name", keyword}});
    return QJsonObject{{"id", id},
                       {"path", path.isEmpty() ? QStringLiteral("/upload/images/%1.png").arg(id) : path},
                       {"keywords", QJsonArray::fromStringList(keywords)},
                       {"keyword_list", names}};
}

// The total is given apart from the rows, so a page of 20 rows can announce 23 images and make the
// list expect another page.
QByteArray imagePage(const QJsonArray &images, qint64 total)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"image_list", images}, {"total", total}});
}

// A whole reply body as bytes, the form needed for queued replies; the same shape answers both an
// upload and a keyword change.
QByteArray imageReply(const QJsonObject &one)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"image", one}});
}

// The order of the tiles matters to the tests: a new album has to come first and a renamed one has
// to stay in its place.
QList<qint64> albumIds(ImageAlbumsPage *page)
{
    QList<qint64> ids;
    for (QWidget *tile : page->grid()->tiles())
        ids.append(tile->property("albumId").toLongLong());
    return ids;
}

AlbumTile *albumTile(ImageAlbumsPage *page, qint64 id)
{
    for (QWidget *tile : page->grid()->tiles()) {
        if (tile->property("albumId").toLongLong() == id)
            return qobject_cast<AlbumTile *>(tile);
    }
    return nullptr;
}

// Reads the rows behind the grid, not its cards. The list recycles cards, so images scrolled out
// of view are counted here although they have no tile.
QList<qint64> imageIds(AlbumImagesPage *page)
{
    QList<qint64> ids;
    for (const QJsonValue &row : page->grid()->rows())
        ids.append(row.toObject().value("id").toInteger());
    return ids;
}

// Null when no card currently shows the image, even if its row exists; scroll it into view before
// using the tile.
QWidget *imageTile(AlbumImagesPage *page, qint64 id)
{
    return page->grid()->tileOf(id);
}

QString countLine(AlbumImagesPage *page)
{
    return child<TextLabel>(page, "imageCount")->text();
}

// Empty when the page has no frame or its frame has no title label, which is what the keyword mode
// is checked for.
QString pageTitle(QWidget *page)
{
    auto *frame = page->findChild<PageFrame *>();
    return frame && frame->titleLabel() ? frame->titleLabel()->text() : QString();
}

// Goes through the header's field and button as a user would, so the page's own rule about an
// empty text is exercised as well.
void search(QWidget *page, const QString &text)
{
    auto *field = page->findChild<HeaderSearch *>();
    typeInto(field->input(), text);
    click(field->button());
}

// The confirmation on top: its title and message.
QString confirmShown()
{
    // Waits for the confirmation, and gives an empty text when none comes, so the caller's
    // comparison fails with the expected text beside it.
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    if (!alert)
        return {};
    return child<TextLabel>(alert, "confirmTitle")->text() + u'/' + child<TextLabel>(alert, "confirmMessage")->text();
}

void confirmTop()
{
    // Leaves the confirmation to the page: a refused action keeps it open, and confirmTop() can
    // then be called again for another try.
    if (auto *alert = waitForDialog<AlertDialog>("confirmDialog"))
        click(child<QPushButton>(alert, "confirmButton"));
}

// The values of a repeated field of a request.
QStringList values(const ReceivedRequest &request, const QString &name)
{
    // A list field is sent as one form field repeated per item, so the number and order of its
    // items can be checked. A field that was not sent gives an empty list.
    return request.form.texts(name);
}

// "导入" on the page, these files dropped, and "跳过" for their keywords.
bool importSkippingKeywords(QWidget *page, const QStringList &paths)
{
    // Answers with a bool because QVERIFY returns from a void function and cannot be used here;
    // the callers wrap the call in QVERIFY. True means only that the import was started, not that
    // it has ended.
    click(child<QPushButton>(page, "importImagesButton"));
    auto *drop = waitForDialog<ImageDropDialog>();
    if (!drop)
        return false;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    dropFilesOn(drop->dropArea(), urls);
    auto *keywords = waitForDialog<ImageKeywordDialog>();
    if (!keywords)
        return false;
    click(child<QPushButton>(keywords, "skipButton"));
    return true;
}
} // namespace

// Each test gets a fresh window and fake back-end from m_ui. Replies are set before the action
// that asks for them; openAlbums() and openImages() then bring a page up to the point where its
// first load is over.
class TestImagePages final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void albumsShowAndNewAlbumGoesFirst();
    void newAlbumAnsweredWithoutIt_data();
    void newAlbumAnsweredWithoutIt();
    void refusedRenameKeepsTheName();
    void deleteRemovesOnlyThatAlbum();
    void searchOpensTheImagesOfAllAlbums_data();
    void searchOpensTheImagesOfAllAlbums();
    void importSetsTheCover();
    void imagesPageAndPaging_data();
    void imagesPageAndPaging();
    void keywordDialogParsing_data();
    void keywordDialogParsing();
    void deleteLowersTheTotal();
    void reboundCardActsOnItsImage();
    void importOneAfterTheOther_data();
    void importOneAfterTheOther();
    // Pictures imported go to the top and shift the back-end's pages: the oldest stay reachable.
    void importKeepsTheOldestReachable();
    void cancelOrSkipTheKeywords();

private:
    ImageAlbumsPage *openAlbums(const QJsonArray &albums);
    AlbumImagesPage *openImages(const QJsonObject &arguments, const QJsonArray &images, qint64 total);
    std::unique_ptr<ServersUiFixture> m_ui;
    // One directory for the whole run, removed with the test object. Files stay from test to test,
    // and picture() writes over one with the same name.
    QTemporaryDir m_files;
    QString picture(const QString &name);
};

void TestImagePages::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestImagePages::cleanup()
{
    closeAllDialogs();
    m_ui.reset();
    // These indices are global and outlive the fixture. imagesPageAndPaging() sets them to 2 and
    // 3, and the tests after it must not start with that sub menu open.
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

// Writes a small real PNG, so that the file is neither empty nor unreadable for the import, and
// returns its full path.
QString TestImagePages::picture(const QString &name)
{
    const QString path = QDir(m_files.path()).filePath(name);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path, "PNG");
    return path;
}

ImageAlbumsPage *TestImagePages::openAlbums(const QJsonArray &albums)
{
    m_ui->fake().setReply("image.album.search", QJsonObject{{"album_list", albums}});
    auto *page = m_ui->open<ImageAlbumsPage>("/image");
    // Returns once loading is over, whatever else the overlay shows. A page that did not open or
    // never stops loading gives nullptr, which the callers check.
    if (page && !QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    return page;
}

// The reply has to be set before the route opens, since the page asks for its first images at
// once. It stays in force for later searches until a test replaces it.
AlbumImagesPage *TestImagePages::openImages(const QJsonObject &arguments, const QJsonArray &images, qint64 total)
{
    m_ui->fake().setReply("image.search", imagePage(images, total));
    openRoute("/article/image/list", arguments);
    AlbumImagesPage *page = nullptr;
    // The page is assigned inside the condition, so the wait ends with the pointer already set.
    // The cast keeps waiting while another screen is still current.
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<AlbumImagesPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    // Both are needed: the overlay and the grid's own loading state can end at different moments,
    // and a test that scrolls or counts needs both finished.
    if (!QTest::qWaitFor([&] { return overlayContent() != OverlayContent::Busy && !page->grid()->isLoading(); }))
        return nullptr;
    return page;
}

void TestImagePages::albumsShowAndNewAlbumGoesFirst()
{
    FakeBackend &fake = m_ui->fake();
    // One album with a thumbnail and one without, for the two ways a cover can look.
    ImageAlbumsPage *page = openAlbums({album(3, "风景", "/upload/images/1.png"), album(5, "产品图")});
    QVERIFY(page);
    QTRY_COMPARE(albumIds(page), (QList<qint64>{3, 5}));
    QCOMPARE(pageTitle(page), QStringLiteral("图库"));
    QCOMPARE(child<QPushButton>(page, "addAlbumButton")->toolTip(), QStringLiteral("创建相册"));
    // The cover comes from the back-end's address; without one "(>_<)" shows.
    QCOMPARE(albumTile(page, 3)->cover()->address(), fake.baseUrl() + "/upload/images/1.png");
    QVERIFY(albumTile(page, 5)->cover()->showsPlaceholder());
    QCOMPARE(albumTile(page, 5)->cover()->address(), QString());
    QCOMPARE(albumTile(page, 5)->nameLabel()->text(), QStringLiteral("产品图"));
    // 200 is the widest a tile may get; its real width depends on the window, so only the limit is
    // checked.
    QVERIFY(page->grid()->tiles().first()->width() <= 200);
    shoot(&m_ui->window(), "image_albums");

    click(child<QPushButton>(page, "addAlbumButton"));
    auto *dialog = waitForDialog<AlbumDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("创建相册"));
    QVERIFY(child<QPushButton>(dialog, "cancelButton"));
    // Deleting is offered only for an album that exists; a new one has just the cancel button.
    QVERIFY(!child<QPushButton>(dialog, "deleteButton"));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入相册名称"));
    // An empty name is turned down in the dialog itself, so the back-end never hears of it.
    QCOMPARE(fake.requests("image.album.save").size(), 0);
    tapAwayToast();
    typeInto(child<TextInput>(dialog, "albumNameInput"), "新相册");
    fake.setReply("image.album.save", QJsonObject{{"album", album(9, "新相册")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // album_id 0 tells the back-end to create an album; a rename sends the album's own id through
    // the same method.
    QCOMPARE(sentFields(fake.lastRequest("image.album.save")),
             (QStringList{"method=image.album.save", "name=新相册", "album_id=0"}));
    // The new album goes in front of the two loaded ones, though its id 9 is the highest.
    QCOMPARE(albumIds(page), (QList<qint64>{9, 3, 5}));
    // Still only the first search: the tile was added from the save's reply, not by loading the
    // list again.
    QCOMPARE(fake.requests("image.album.search").size(), 1);

    // An empty album list shows the hint.
    fake.setReply("image.album.search", QJsonObject{{"album_list", QJsonArray()}});
    replaceRoute("/image");
    // The old page has the same type, so the check must also see that the current screen is
    // another one; the type alone would pass before the change.
    QTRY_VERIFY(qobject_cast<ImageAlbumsPage *>(currentScreen()) && currentScreen() != page);
    auto *empty = currentScreen()->findChild<EmptyStateView *>();
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无图片，点击右上角创建相册。"));
}

// Both replies report success but carry no usable album. Without an id, a tile could later be
// neither renamed nor deleted.
void TestImagePages::newAlbumAnsweredWithoutIt_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("no album") << QJsonObject{};
    QTest::newRow("an album without its id") << QJsonObject{{"album", QJsonObject{{"name", "新相册"}}}};
}

void TestImagePages::newAlbumAnsweredWithoutIt()
{
    QFETCH(QJsonObject, reply);
    FakeBackend &fake = m_ui->fake();
    ImageAlbumsPage *page = openAlbums({album(3, "风景")});
    QVERIFY(page);
    QTRY_COMPARE(albumIds(page), QList<qint64>{3});
    click(child<QPushButton>(page, "addAlbumButton"));
    auto *dialog = waitForDialog<AlbumDialog>();
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "albumNameInput"), "新相册");
    // The reply carries code 0, so the failure text expected below is the dialog's own and not one
    // from the back-end.
    fake.setReply("image.album.save", reply);
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("保存失败"));
    // Nothing added; the dialog stays with the name typed, for another try.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(child<TextInput>(dialog, "albumNameInput")->text(), QStringLiteral("新相册"));
    QCOMPARE(albumIds(page), QList<qint64>{3});
    tapAwayToast();
    // The same dialog is submitted again, now with a complete record, and the name typed earlier
    // goes out unchanged.
    fake.setReply("image.album.save", QJsonObject{{"album", album(9, "新相册")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // The screen takes the dialog's answer once the dialog has gone, a moment later.
    QTRY_COMPARE(albumIds(page), (QList<qint64>{9, 3}));
}

void TestImagePages::refusedRenameKeepsTheName()
{
    FakeBackend &fake = m_ui->fake();
    ImageAlbumsPage *page = openAlbums({album(3, "风景"), album(5, "产品图")});
    QVERIFY(page);
    QTRY_COMPARE(albumIds(page).size(), 2);
    click(child<QToolButton>(albumTile(page, 5), "editAlbumButton"));
    auto *dialog = waitForDialog<AlbumDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("修改相册"));
    QVERIFY(child<QPushButton>(dialog, "deleteButton"));
    auto *name = child<TextInput>(dialog, "albumNameInput");
    QCOMPARE(name->text(), QStringLiteral("产品图"));
    // The field starts with the old name, so it is emptied before typing; only the new name should
    // be sent.
    name->setText(QString());
    typeInto(name, "改名被拒");
    fake.setReply("image.album.save", QJsonObject{}, 1, "相册名称已存在");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("相册名称已存在"));
    QCOMPARE(sentFields(fake.lastRequest("image.album.save")),
             (QStringList{"method=image.album.save", "name=改名被拒", "album_id=5"}));
    // The dialog stays with what was typed; the album keeps its name.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(name->text(), QStringLiteral("改名被拒"));
    // This looks at the page's data; the tile's label is checked after the dialog has closed. An
    // edit made in place on a shared record would show up in one of them.
    QCOMPARE(page->albums().at(1).toObject().value("name").toString(), QStringLiteral("产品图"));
    tapAwayToast();
    // Abandoned: still the old name.
    dialog->finish();
    // Closed without an answer, the dialog must leave the page as it was, even though a new name
    // had been typed.
    QVERIFY(dialogsGone());
    QCOMPARE(albumTile(page, 5)->nameLabel()->text(), QStringLiteral("产品图"));

    // A rename that goes through takes the reply's album.
    click(child<QToolButton>(albumTile(page, 5), "editAlbumButton"));
    dialog = waitForDialog<AlbumDialog>();
    QVERIFY(dialog);
    // The earlier pointer belongs to the dialog that was closed, so the field has to be looked up
    // again in the new one.
    name = child<TextInput>(dialog, "albumNameInput");
    name->setText(QString());
    typeInto(name, "商品图");
    fake.setReply("image.album.save", QJsonObject{{"album", album(5, "商品图")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(albumTile(page, 5)->nameLabel()->text(), QStringLiteral("商品图"));
    // Album 5 stays second: a rename replaces the record in its place, unlike a new album, which
    // goes to the front.
    QCOMPARE(albumIds(page), (QList<qint64>{3, 5}));
}

void TestImagePages::deleteRemovesOnlyThatAlbum()
{
    FakeBackend &fake = m_ui->fake();
    ImageAlbumsPage *page = openAlbums({album(3, "风景"), album(5, "产品图"), album(7, "头像")});
    QVERIFY(page);
    QTRY_COMPARE(albumIds(page).size(), 3);
    click(child<QToolButton>(albumTile(page, 5), "editAlbumButton"));
    auto *dialog = waitForDialog<AlbumDialog>();
    QVERIFY(dialog);
    // The first attempt is refused by the back-end, to show that a tile goes only after the delete
    // has succeeded.
    fake.setReply("image.album.delete", QJsonObject{}, 1, "相册使用中");
    click(child<QPushButton>(dialog, "deleteButton"));
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("相册使用中"));
    // The refusal returns to the edit dialog, from which the delete can be tried again.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(sentFields(fake.lastRequest("image.album.delete")), (QStringList{"method=image.album.delete", "album_id=5"}));
    tapAwayToast();

    fake.setReply("image.album.delete", QJsonObject{});
    click(child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(confirmDelete());
    // After a successful delete both dialogs have to go, the confirmation and the edit dialog
    // under it, since the album edited no longer exists.
    QVERIFY(dialogsGone());
    QTRY_COMPARE(albumIds(page), (QList<qint64>{3, 7}));
}

// The typed text is split at the space into separate keywords. An empty box is allowed here and
// lists every image, while the same empty search on the images page does nothing.
void TestImagePages::searchOpensTheImagesOfAllAlbums_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("a keyword") << "猫 狗" << QStringList{"猫", "狗"};
    QTest::newRow("an empty box") << "" << QStringList();
}

void TestImagePages::searchOpensTheImagesOfAllAlbums()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keywords);
    FakeBackend &fake = m_ui->fake();
    ImageAlbumsPage *page = openAlbums({album(3, "风景")});
    QVERIFY(page);
    fake.setReply("image.search", imagePage({image(1, {"猫"})}, 1));
    search(page, typed);
    QTRY_VERIFY(qobject_cast<AlbumImagesPage *>(currentScreen()));
    auto *images = qobject_cast<AlbumImagesPage *>(currentScreen());
    // The route carries the text as typed, with an empty album object in place of an album. The
    // page does the splitting: "猫 狗" travels whole and is sent as two keywords.
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"album", QJsonObject()}, {"keyword", typed}}));
    QVERIFY(fake.waitForRequest("image.search"));
    const ReceivedRequest sent = fake.lastRequest("image.search");
    // With no album in the route the field is left out altogether, which makes the search cover
    // all albums.
    QCOMPARE(values(sent, "album_id"), QStringList());
    QCOMPARE(values(sent, "keywords"), keywords);
    QCOMPARE(values(sent, "page"), QStringList{"1"});
    // Keyword mode: no title, no import.
    QCOMPARE(pageTitle(images), QString());
    QVERIFY(!child<QPushButton>(images, "importImagesButton"));
    // The text from the route is put back into the search field, so it can be refined there.
    QCOMPARE(images->searchField()->text(), typed);
    QTRY_COMPARE(imageIds(images), (QList<qint64>{1}));
}

void TestImagePages::importSetsTheCover()
{
    FakeBackend &fake = m_ui->fake();
    ImageAlbumsPage *page = openAlbums({album(3, "风景"), album(5, "产品图", "/upload/images/2.png")});
    QVERIFY(page);
    QTRY_COMPARE(albumIds(page).size(), 2);
    // The album starts empty, so the counts after the import come from the import alone.
    fake.setReply("image.search", imagePage({}, 0));

    // Back without an import: the cover stays.
    click(albumTile(page, 5)->tapArea());
    QTRY_VERIFY(qobject_cast<AlbumImagesPage *>(currentScreen()));
    // The whole album record goes along, thumbnail included; the page takes its title from it
    // without another request.
    QCOMPARE(currentRouteArguments().value("album").toObject(), album(5, "产品图", "/upload/images/2.png"));
    QCOMPARE(pageTitle(currentScreen()), QStringLiteral("产品图"));
    QTRY_VERIFY(!qobject_cast<AlbumImagesPage *>(currentScreen())->grid()->isLoading());
    click(currentScreen()->findChild<PageFrame *>()->backButton());
    // Going back shows the same page object again, not a new one, so its tiles must be updated in
    // place.
    QTRY_COMPARE(currentScreen(), page);
    QCOMPARE(albumTile(page, 5)->cover()->address(), fake.baseUrl() + "/upload/images/2.png");

    // Back after an import: the last imported image is the cover.
    click(albumTile(page, 3)->tapArea());
    QTRY_VERIFY(qobject_cast<AlbumImagesPage *>(currentScreen()));
    auto *images = qobject_cast<AlbumImagesPage *>(currentScreen());
    QTRY_VERIFY(!images->grid()->isLoading());
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // Queued replies are used up in order: the first file becomes image 40, the second 41.
    fake.queueReplies("image.upload", {imageReply(image(40)), imageReply(image(41))});
    QVERIFY(importSkippingKeywords(images, {picture("a.png"), picture("b.png")}));
    // From 0 images to 2. The line names the total first and then how many this import added.
    QTRY_COMPARE(countLine(images), QStringLiteral("共发现 2 张图片 已导入2张图片"));
    QCOMPARE(images->lastImported(), image(41));
    // The albums page picks up the last imported image on the way back, here 41, and makes its
    // path the cover.
    click(images->findChild<PageFrame *>()->backButton());
    QTRY_COMPARE(currentScreen(), page);
    QTRY_COMPARE(albumTile(page, 3)->cover()->address(), fake.baseUrl() + "/upload/images/41.png");

    // Back after an image imported and then deleted there: the cover is not the deleted one.
    click(albumTile(page, 3)->tapArea());
    QTRY_VERIFY(qobject_cast<AlbumImagesPage *>(currentScreen()));
    images = qobject_cast<AlbumImagesPage *>(currentScreen());
    QTRY_VERIFY(!images->grid()->isLoading());
    // The search still answers with an empty list, so the page opens without images 40 and 41; the
    // next import starts from nothing again.
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    fake.queueReplies("image.upload", {imageReply(image(42))});
    QVERIFY(importSkippingKeywords(images, {picture("a.png")}));
    QTRY_COMPARE(images->lastImported(), image(42));
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    fake.setReply("image.delete", QJsonObject{});
    click(child<QToolButton>(imageTile(images, 42), "deleteImageButton"));
    confirmTop();
    QVERIFY(dialogsGone());
    // Deleting the image imported last also clears it as a candidate for the cover. Nothing is
    // left to hand back, so the cover from the earlier import, 41, stays.
    QCOMPARE(images->lastImported(), QJsonObject());
    click(images->findChild<PageFrame *>()->backButton());
    QTRY_COMPARE(currentScreen(), page);
    QCOMPARE(albumTile(page, 3)->cover()->address(), fake.baseUrl() + "/upload/images/41.png");
}

// The two window sizes give the grid different widths, and so different numbers of rows and scroll
// ranges, for the same set of checks.
void TestImagePages::imagesPageAndPaging_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("shot");
    QTest::newRow("1024 x 750") << QSize(1024, 750) << "album_images";
    QTest::newRow("1280 x 900") << QSize(1280, 900) << "album_images_1280";
}

void TestImagePages::imagesPageAndPaging()
{
    QFETCH(QSize, windowSize);
    QFETCH(QString, shot);
    // Opened from the library section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 2;
    globals().menuSubIndex = 3;
    // The resize takes effect through the event loop, so the size is awaited before the page is
    // laid out in it.
    m_ui->window().resize(windowSize);
    QTRY_COMPARE(m_ui->window().size(), windowSize);
    FakeBackend &fake = m_ui->fake();
    // Twenty rows of a total of 23 make a full first page with three images still to come. Odd ids
    // have keywords and even ids none, to show both texts.
    QJsonArray first;
    for (qint64 id = 1; id <= 20; ++id)
        first.append(image(id, id % 2 ? QStringList{"海", "蓝天"} : QStringList()));
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}, {"keyword", ""}}, first, 23);
    QVERIFY(page);
    QCOMPARE(pageTitle(page), QStringLiteral("风景"));
    QCOMPARE(child<QPushButton>(page, "importImagesButton")->toolTip(), QStringLiteral("导入图片"));
    const ReceivedRequest sent = fake.lastRequest("image.search");
    QCOMPARE(values(sent, "album_id"), QStringList{"3"});
    QCOMPARE(values(sent, "keywords"), QStringList());
    // The count is the back-end's total, 23, and not the 20 rows loaded so far.
    QCOMPARE(countLine(page), QStringLiteral("共发现 23 张图片 "));
    QVERIFY(child<QWidget>(page, "imageCountBand")->isVisible());
    QCOMPARE(child<TextLabel>(imageTile(page, 1), "imageKeywords")->text(), QStringLiteral("海,蓝天"));
    QCOMPARE(child<TextLabel>(imageTile(page, 2), "imageKeywords")->text(), QStringLiteral("未标记关键词"));
    // Tiles are at most 400 wide and have a fixed height of 120; their width follows the window.
    QVERIFY(imageTile(page, 1)->width() <= 400);
    QCOMPARE(imageTile(page, 1)->height(), 120);
    QCOMPARE(child<QToolButton>(imageTile(page, 1), "deleteImageButton")->toolTip(), QStringLiteral("删除图片"));
    QCOMPARE(child<QToolButton>(imageTile(page, 1), "markKeywordsButton")->toolTip(), QStringLiteral("标记关键词"));
    shoot(&m_ui->window(), shot);

    // Page 2 is held from here on: a scroll that comes near the end asks for it.
    fake.holdReplies("image.search");
    // The second page brings the three missing ids, 20 + 3 = 23. It is set while replies are held,
    // so it arrives only when the test releases it.
    fake.setReply("image.search", imagePage({image(21), image(22), image(23)}, 23));

    // The count band lies across the top of the list, clear of its first row. Scrolled past it,
    // it hides and the rows scrolled under it show in its place: no empty band stays above the
    // list, and nothing moves as it hides.
    auto topOf = [this](QWidget *widget) { return widget->mapTo(&m_ui->window(), QPoint(0, 0)).y(); };
    // Positions are taken in window coordinates, since the band and the tiles have different
    // parents and their own coordinates cannot be compared.
    QWidget *band = child<QWidget>(page, "imageCountBand");
    const int bandTop = topOf(band);
    QVERIFY(topOf(imageTile(page, 1)) >= bandTop + band->height());
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The steps below need a list that can scroll past the limit; without that range the band
    // would never hide.
    QVERIFY(bar->maximum() > PagedListBody::countShownBelow);
    // One pixel before the limit the band still shows, and at the limit it is gone. The tile's
    // position is taken between the two steps.
    bar->setValue(PagedListBody::countShownBelow - 1);
    QVERIFY(band->isVisible());
    const int tileTop = topOf(imageTile(page, 1));
    bar->setValue(PagedListBody::countShownBelow);
    QVERIFY(!band->isVisible());
    // The scroll bar moved by one, so the tile may move up by one and no more. A band that gave
    // its height back to the layout would make it jump.
    QCOMPARE(topOf(imageTile(page, 1)), tileTop - 1);
    // The list's visible area starts at or above the band, so rows scrolled up appear where the
    // band was.
    QVERIFY2(topOf(page->scrollArea()->viewport()) <= bandTop,
             qPrintable(QStringLiteral("%1 / %2").arg(topOf(page->scrollArea()->viewport())).arg(bandTop)));
    bar->setValue(60);
    shoot(&m_ui->window(), shot + "_scrolled");

    // Scrolling to the end asks for page 2, once; the count line hides while scrolled.
    bar->setValue(bar->maximum());
    QVERIFY(fake.waitForHeld("image.search"));
    // A second scroll near the end while page 2 is still under way; a single held request
    // afterwards shows that it was not asked for twice.
    bar->setValue(bar->maximum() - 1);
    QTest::qWait(100);
    QCOMPARE(fake.heldCount("image.search"), 1);
    QVERIFY(!child<QWidget>(page, "imageCountBand")->isVisible());
    fake.releaseHeld("image.search");
    // Holding ends here, so the searches further down are answered at once.
    fake.holdReplies("image.search", false);
    QTRY_COMPARE(imageIds(page).size(), 23);
    QCOMPARE(values(fake.lastRequest("image.search"), "page"), QStringList{"2"});

    // A search with an empty box does nothing; a search starts from page 1 with its text.
    const int before = int(fake.requests("image.search").size());
    search(page, "");
    QTest::qWait(50);
    QCOMPARE(fake.requests("image.search").size(), before);
    fake.setReply("image.search", imagePage({image(5, {"海"})}, 1));
    search(page, "海");
    // The result replaces the 23 images; it is not added to them.
    QTRY_COMPARE(imageIds(page), (QList<qint64>{5}));
    QCOMPARE(values(fake.lastRequest("image.search"), "keywords"), QStringList{"海"});
    QCOMPARE(values(fake.lastRequest("image.search"), "page"), QStringList{"1"});
    search(page, "");
    QTest::qWait(50);
    QCOMPARE(fake.requests("image.search").size(), before + 1);
}

void TestImagePages::keywordDialogParsing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("empty: no keywords") << "" << QStringList();
    QTest::newRow("trimmed, full-width commas") << "  猫，小狗,鸟 " << QStringList{"猫", "小狗", "鸟"};
    QTest::newRow("one keyword") << "风景" << QStringList{"风景"};
    // Only the ends of the whole text are trimmed. "a, b,,c" is cut at the commas and nothing
    // else, so " b" keeps its space and the gap between two commas is sent as an empty keyword.
    QTest::newRow("items kept as typed") << "a, b,,c" << QStringList{"a", " b", "", "c"};
}

void TestImagePages::keywordDialogParsing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    FakeBackend &fake = m_ui->fake();
    // The search gives two images, so the test can see that marking the first leaves the second
    // and the order alone.
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}}, {image(1, {"旧", "词"}), image(2)}, 2);
    QVERIFY(page);
    click(child<QToolButton>(imageTile(page, 1), "markKeywordsButton"));
    auto *dialog = waitForDialog<ImageKeywordDialog>();
    QVERIFY(dialog);
    // The dialog opens with the image's keywords joined by commas, the same form in which it takes
    // them back.
    QCOMPARE(dialog->input()->text(), QStringLiteral("旧,词"));
    QVERIFY(child<QPushButton>(dialog, "cancelButton"));
    // Skipping belongs to the import only; for an image already in the album the way out is
    // cancel.
    QVERIFY(!child<QPushButton>(dialog, "skipButton"));
    dialog->input()->setText(QString());
    typeInto(dialog->input(), typed);
    // The saved image comes back without its id. The page must keep the id it knows, or the row
    // could no longer be found, marked or deleted.
    QJsonObject saved = image(1, {"新"});
    saved.remove("id");
    fake.setReply("image.keyword.set", imageReply(saved));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QVERIFY(fake.waitForRequest("image.keyword.set"));
    const ReceivedRequest request = fake.lastRequest("image.keyword.set");
    QCOMPARE(values(request, "image_id"), QStringList{"1"});
    // Compared as a list, so an empty entry counts as an item and no keywords at all means no such
    // field.
    QCOMPARE(values(request, "keywords"), sent);
    // The reply's image in place, under its id.
    QTRY_COMPARE(child<TextLabel>(imageTile(page, 1), "imageKeywords")->text(), QStringLiteral("新"));
    QCOMPARE(imageIds(page), (QList<qint64>{1, 2}));
    QCOMPARE(overlayContent(), OverlayContent::None);
}

void TestImagePages::deleteLowersTheTotal()
{
    FakeBackend &fake = m_ui->fake();
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}}, {image(1), image(2), image(3)}, 3);
    QVERIFY(page);
    // Refused first, to show that the row stays until the back-end agrees.
    fake.setReply("image.delete", QJsonObject{}, 1, "图片使用中");
    click(child<QToolButton>(imageTile(page, 2), "deleteImageButton"));
    QCOMPARE(confirmShown(), QStringLiteral("删除图片/确认删除当前图片？"));
    confirmTop();
    QTRY_COMPARE(overlayText(), QStringLiteral("图片使用中"));
    // The confirmation stays open after the refusal, and the next confirmTop() presses the button
    // of that same dialog.
    QVERIFY(qobject_cast<AlertDialog *>(topDialog()));
    QCOMPARE(imageIds(page), (QList<qint64>{1, 2, 3}));
    tapAwayToast();
    fake.setReply("image.delete", QJsonObject{});
    confirmTop();
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(fake.lastRequest("image.delete")), (QStringList{"method=image.delete", "image_id=2"}));
    QCOMPARE(imageIds(page), (QList<qint64>{1, 3}));
    // The total goes from 3 to 2 without another search, and the line has no import part because
    // nothing was imported.
    QCOMPARE(countLine(page), QStringLiteral("共发现 2 张图片 "));
}

void TestImagePages::reboundCardActsOnItsImage()
{
    FakeBackend &fake = m_ui->fake();
    QJsonArray images;
    // Each image has a keyword made from its id, so a card that still shows another image's text
    // is noticed.
    for (qint64 id = 1; id <= 60; ++id)
        images.append(image(id, {QStringLiteral("词%1").arg(id)}));
    // All 60 rows come in one page, so scrolling moves cards about without loading anything.
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}}, images, 60);
    QVERIFY(page);
    QTRY_VERIFY(imageTile(page, 1));
    // The cards on show at the top are remembered, to be recognised again at the end of the list.
    const QList<QWidget *> atTop = page->grid()->cardGrid()->cards();
    // Fewer cards than rows is the precondition of this test: only then must cards be reused.
    QVERIFY(atTop.size() < 60);

    // At the end of the list the cards of the first rows show the last images.
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(imageTile(page, 60));
    QWidget *tile = imageTile(page, 60);
    // The widget now showing image 60 is one that showed an early image. Anything it kept from
    // then, such as an id or a picture, would act on the wrong image.
    QVERIFY(atTop.contains(tile));
    QVERIFY(!imageTile(page, 1));
    QCOMPARE(child<TextLabel>(tile, "imageKeywords")->text(), QStringLiteral("词60"));
    QCOMPARE(child<PackagePicture>(tile, "imagePicture")->address(), fake.baseUrl() + "/upload/images/60.png");

    fake.setReply("image.delete", QJsonObject{});
    click(child<QToolButton>(tile, "deleteImageButton"));
    QCOMPARE(confirmShown(), QStringLiteral("删除图片/确认删除当前图片？"));
    confirmTop();
    QVERIFY(dialogsGone());
    // The delete has to name image 60, the one the card shows now.
    QCOMPARE(sentFields(fake.lastRequest("image.delete")), (QStringList{"method=image.delete", "image_id=60"}));
    // The row is looked for in the store as well, since a missing tile could also mean that it was
    // just scrolled away.
    QVERIFY(!page->grid()->store()->contains(60));
    QCOMPARE(page->grid()->rowCount(), 59);

    fake.setReply("image.keyword.set", imageReply(image(59, {"新"})));
    // The list lays itself out anew after the delete, so a card for image 59 is awaited before it
    // is clicked.
    QTRY_VERIFY(imageTile(page, 59));
    click(child<QToolButton>(imageTile(page, 59), "markKeywordsButton"));
    auto *dialog = waitForDialog<ImageKeywordDialog>();
    QVERIFY(dialog);
    // The dialog's text also comes from the row now shown, "词59", not from one the card showed
    // before.
    QCOMPARE(dialog->input()->text(), QStringLiteral("词59"));
    dialog->input()->setText(QString());
    typeInto(dialog->input(), "新");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(fake.requests("image.keyword.set").size(), 1);
    QCOMPARE(values(fake.lastRequest("image.keyword.set"), "image_id"), QStringList{"59"});
    QTRY_COMPARE(child<TextLabel>(imageTile(page, 59), "imageKeywords")->text(), QStringLiteral("新"));
}

// Three files are imported and the second one goes wrong in a different way per row; the first and
// third must come through regardless.
void TestImagePages::importOneAfterTheOther_data()
{
    QTest::addColumn<QString>("failure");
    // What the overlay shows, with the failure icon, once the second file has ended ("" for
    // nothing).
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<qint64>>("ids");
    // Each imported image goes to the top, so the last one leads: 52, 50, then the two that were
    // there, 1 and 2. Image 51 is missing because its file failed.
    const QList<qint64> secondLeftOut{52, 50, 1, 2};
    QTest::newRow("refused upload") << "upload" << "上传失败" << secondLeftOut;
    QTest::newRow("refused keywords") << "keywords" << "关键词保存失败" << secondLeftOut;
    QTest::newRow("a folder") << "folder" << "图片夹" << secondLeftOut;
    QTest::newRow("an empty file") << "empty" << "空.png" << secondLeftOut;
    QTest::newRow("upload answered without its image") << "no image" << "二.png" << secondLeftOut;
    QTest::newRow("upload answered without the image's id") << "no id" << "二.png" << secondLeftOut;
    // The only row that keeps the second image. The upload has succeeded and the keyword reply
    // merely lacks the record, so the image from the upload is listed and no failure is shown.
    QTest::newRow("keywords answered without the image: the upload's") << "keywords without image" << ""
                                                                        << QList<qint64>{52, 51, 50, 1, 2};
}

void TestImagePages::importOneAfterTheOther()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(QList<qint64>, ids);
    FakeBackend &fake = m_ui->fake();
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}}, {image(1), image(2)}, 2);
    QVERIFY(page);
    // The import is driven step by step here rather than through the helper, because keywords are
    // entered and each upload is looked at while it is held.
    click(child<QPushButton>(page, "importImagesButton"));
    auto *drop = waitForDialog<ImageDropDialog>();
    QVERIFY(drop);
    QCOMPARE(child<TextLabel>(drop, "dialogTitle")->text(), QStringLiteral("导入图片"));
    QCOMPARE(drop->dropArea()->textLabel()->text(), QStringLiteral("请将图片拖到此处"));
    shoot(&m_ui->window(), "image_drop_dialog");

    QString second = picture("二.png");
    // The folder and the empty file take the place of the second picture and keep its position
    // between the two good ones.
    if (failure == "folder") {
        second = QDir(m_files.path()).filePath("图片夹");
        QDir().mkpath(second);
    } else if (failure == "empty") {
        second = QDir(m_files.path()).filePath("空.png");
        QFile empty(second);
        // Opening for writing creates the file; nothing is written, so its size stays 0.
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // A folder and an empty file are stopped before any request, so with them the third file is
    // the second upload.
    const bool secondSent = failure != "folder" && failure != "empty";
    // The replies for the folder and the empty file: just two, since nothing is asked for the
    // second. The branches below put in a middle reply where a request does go out.
    QList<QByteArray> uploads{imageReply(image(50)), imageReply(image(52))};
    QList<QByteArray> marks{imageReply(image(50, {"海"})), imageReply(image(52, {"海"}))};
    if (failure == "upload") {
        // The leading :: picks the helper function, as the local text fetched above has the same
        // name and hides it.
        uploads = {imageReply(image(50)), ::failure(1, "上传失败"), imageReply(image(52))};
    } else if (failure == "no image") {
        uploads = {imageReply(image(50)), json(QJsonObject{{"code", 0}, {"msg", ""}}), imageReply(image(52))};
    } else if (failure == "no id") {
        // An image that has everything but its id. It must not be listed, because a tile without
        // an id cannot be marked or deleted.
        QJsonObject withoutId = image(51);
        withoutId.remove("id");
        uploads = {imageReply(image(50)), imageReply(withoutId), imageReply(image(52))};
    } else if (failure == "keywords" || failure == "keywords without image") {
        // All three uploads succeed here, and only the keyword reply for the second differs: a
        // refusal in one row, a success without the image in the other.
        uploads = {imageReply(image(50)), imageReply(image(51)), imageReply(image(52))};
        const QByteArray secondMark = failure == "keywords" ? ::failure(1, "关键词保存失败")
                                                            : json(QJsonObject{{"code", 0}, {"msg", ""}});
        marks = {imageReply(image(50, {"海"})), secondMark, imageReply(image(52, {"海"}))};
    }
    fake.queueReplies("image.upload", uploads);
    fake.queueReplies("image.keyword.set", marks);
    // Each upload is held so that the progress between two files can be read; without it the
    // import could be over before the first check.
    fake.holdReplies("image.upload");
    dropFilesOn(drop->dropArea(), {QUrl::fromLocalFile(picture("一.png")), QUrl::fromLocalFile(second),
                                   QUrl::fromLocalFile(picture("三.png"))});
    auto *keywords = waitForDialog<ImageKeywordDialog>();
    QVERIFY(keywords);
    QVERIFY(keywords->input()->textEdit());
    QVERIFY(child<QPushButton>(keywords, "skipButton"));
    // The keywords are asked for once, before the first upload, and apply to every file of the
    // import.
    typeInto(keywords->input(), "海");
    shoot(&m_ui->window(), "image_keywords_dialog");
    click(child<QPushButton>(keywords, "submitButton"));

    // One upload at a time, each with the album and the file under its own name.
    QVERIFY(fake.waitForHeld("image.upload"));
    QCOMPARE(overlayText(), QStringLiteral("正在导入图片"));
    QCOMPARE(sentFields(fake.requests("image.upload").at(0)),
             (QStringList{"method=image.upload", "album_id=3", "file=<file:一.png>"}));
    fake.releaseHeld("image.upload");
    // Two images plus the first import make 3. "1/3" counts the files finished out of those
    // dropped.
    QTRY_COMPARE(countLine(page), QStringLiteral("共发现 3 张图片 导入图片 1/3"));
    if (secondSent) {
        // The second request appears only after the first was released, which shows that the files
        // go one after the other.
        QVERIFY(fake.waitForHeld("image.upload"));
        QCOMPARE(sentFields(fake.requests("image.upload").at(1)).last(), QStringLiteral("file=<file:二.png>"));
        fake.releaseHeld("image.upload");
        // Success shows in the count line, 2 + 2 = 4 images and 2/3. A failure shows in the
        // overlay instead, with the back-end's text or the file's name.
        if (message.isEmpty())
            QTRY_COMPARE(countLine(page), QStringLiteral("共发现 4 张图片 导入图片 2/3"));
        else
            QTRY_COMPARE(overlayText(), message);
    }
    QVERIFY(fake.waitForHeld("image.upload"));
    // Nothing was sent for a folder or an empty file: its name shows with the failure, and the
    // next follows.
    QCOMPARE(fake.requests("image.upload").size(), secondSent ? 3 : 2);
    // A failed file does not end the import: the overlay stays busy for the third one and carries
    // the failure text at the same time.
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    if (!message.isEmpty()) {
        QCOMPARE(overlayText(), message);
        QVERIFY(child<QLabel>(&m_ui->window(), "importFailureIcon"));
    }
    fake.releaseHeld("image.upload");
    // The last upload is let go and holding is switched off, so the import can run to its end.
    fake.holdReplies("image.upload", false);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // Every tile stands for an image that can be marked and deleted.
    QCOMPARE(imageIds(page), ids);
    for (qint64 id : std::as_const(ids))
        QVERIFY2(imageTile(page, id) && page->grid()->row(id).value("path").toString().endsWith(".png"),
                 qPrintable(QString::number(id)));
    // Two of the listed images were there before, so 4 ids mean 2 imported and 5 mean 3.
    const qsizetype imported = ids.size() - 2;
    QCOMPARE(countLine(page), QStringLiteral("共发现 %1 张图片 已导入%2张图片").arg(ids.size()).arg(imported));
    // The last image is the one from the keyword reply, with its keyword, not the bare record that
    // the upload returned.
    QCOMPARE(page->lastImported(), image(52, {"海"}));
    // Without an image in the keyword reply the row stays exactly as uploaded, without the keyword
    // that was sent.
    if (ids.contains(51))
        QCOMPARE(page->grid()->row(51), image(51));
    for (const ReceivedRequest &mark : fake.requests("image.keyword.set"))
        QCOMPARE(values(mark, "keywords"), QStringList{"海"});
    // Every upload with a usable image is followed by one keyword request. Both "keywords" rows
    // get all three that far; in the others the second file drops out before it, leaving 2.
    QCOMPARE(fake.requests("image.keyword.set").size(), failure.startsWith("keywords") ? 3 : 2);
    shoot(&m_ui->window(), "album_images_imported");
}

void TestImagePages::importKeepsTheOldestReachable()
{
    FakeBackend &fake = m_ui->fake();
    // The album as the back-end holds it, newest first, in pages of 20.
    struct Album
    {
        // Starts as 25 down to 1, with 26 as the next id, so uploads get rising ids and newest
        // first stays descending.
        QList<qint64> ids;
        qint64 nextId = 26;
    };
    // Shared with the reply function, which keeps its own reference; uploads change the same list
    // that searches are answered from.
    auto held = std::make_shared<Album>();
    for (qint64 id = 25; id >= 1; --id)
        held->ids.append(id);
    // Computes each answer from the current list, since fixed replies could not show how an upload
    // shifts the pages.
    fake.setDefaultReply([held](const ReceivedRequest &request) -> QByteArray {
        if (request.method == "image.search") {
            const int page = request.form.texts("page").value(0).toInt();
            QJsonArray list;
            // Pages count from 1 and hold 20: page 2 covers positions 20 to 39, cut off at the end
            // of the list. A missing page number reads as 0 and starts at -20, so the loop gives
            // no rows.
            for (int at = (page - 1) * 20; at >= 0 && at < std::min<int>(page * 20, held->ids.size()); ++at)
                list.append(image(held->ids.at(at)));
            return imagePage(list, held->ids.size());
        }
        if (request.method == "image.upload") {
            const qint64 id = held->nextId++;
            held->ids.prepend(id);
            return imageReply(image(id));
        }
        return json(QJsonObject{{"code", 0}, {"msg", ""}});
    });
    // Opened directly and not through openImages(), which would set a fixed search reply of its
    // own.
    openRoute("/article/image/list", QJsonObject{{"album", album(3, "风景")}, {"keyword", ""}});
    AlbumImagesPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<AlbumImagesPage *>(currentScreen())) != nullptr);
    QTRY_COMPARE(imageIds(page).size(), 20);

    click(child<QPushButton>(page, "importImagesButton"));
    auto *drop = waitForDialog<ImageDropDialog>();
    QVERIFY(drop);
    QList<QUrl> files;
    // Twenty files push the list on by exactly one page. The back-end's page 2 is then 25 to 6,
    // all listed already, and 5 to 1 have moved to page 3.
    for (int i = 1; i <= 20; ++i)
        files.append(QUrl::fromLocalFile(picture(QStringLiteral("图%1.png").arg(i))));
    dropFilesOn(drop->dropArea(), files);
    auto *keywords = waitForDialog<ImageKeywordDialog>();
    QVERIFY(keywords);
    click(child<QPushButton>(keywords, "skipButton"));
    // The 20 images loaded at first plus the 20 imported; 5 to 1 are not loaded yet.
    QTRY_COMPARE(imageIds(page).size(), 40);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(fake.requests("image.upload").size(), 20);
    // 25 + 20 = 45: the total counts the five images not loaded as well.
    QCOMPARE(countLine(page), QStringLiteral("共发现 45 张图片 已导入20张图片"));

    // Scrolled to the end, page by page, until the list has no more and a further scroll asks for
    // nothing: every image is listed once.
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The condition scrolls on every try, because each page loaded makes the list longer and moves
    // its end further down. It holds once nothing is loading and no more is expected.
    QTRY_VERIFY([&] {
        bar->setValue(bar->maximum());
        return !page->grid()->isLoading() && !page->grid()->hasMore();
    }());
    const qsizetype asked = fake.requests("image.search").size();
    bar->setValue(bar->maximum());
    // Half a second for a request that should not come; the count taken before must still be the
    // same after it.
    QTest::qWait(500);
    QCOMPARE(fake.requests("image.search").size(), asked);
    QList<qint64> listed = imageIds(page);
    // Sorted and compared with 1 to 45 as a whole, which catches a missing image as well as one
    // listed twice.
    std::sort(listed.begin(), listed.end());
    QList<qint64> all;
    for (qint64 id = 1; id <= 45; ++id)
        all.append(id);
    QCOMPARE(listed, all);
    QVERIFY(!page->grid()->hasMore());
    // Takes the reply function away again now that the test is done with it.
    fake.setDefaultReply({});
}

void TestImagePages::cancelOrSkipTheKeywords()
{
    FakeBackend &fake = m_ui->fake();
    AlbumImagesPage *page = openImages({{"album", album(3, "风景")}}, {image(1)}, 1);
    QVERIFY(page);

    // The drop dialog closed without files: nothing follows.
    click(child<QPushButton>(page, "importImagesButton"));
    auto *drop = waitForDialog<ImageDropDialog>();
    QVERIFY(drop);
    // Ends the dialog without an answer, as closing it does.
    drop->finish();
    QVERIFY(dialogsGone());
    // A keyword dialog could still open a moment later, so the test waits before stating that
    // there is none.
    QTest::qWait(50);
    QVERIFY(!topDialog());

    // The keyword dialog closed: nothing is uploaded.
    click(child<QPushButton>(page, "importImagesButton"));
    drop = waitForDialog<ImageDropDialog>();
    QVERIFY(drop);
    dropFilesOn(drop->dropArea(), {QUrl::fromLocalFile(picture("a.png"))});
    auto *keywords = waitForDialog<ImageKeywordDialog>();
    QVERIFY(keywords);
    // Closing differs from skipping: it calls off the whole import with a notice, though files had
    // already been dropped.
    keywords->finish();
    QTRY_COMPARE(overlayText(), QStringLiteral("已取消图片上传"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(fake.requests("image.upload").size(), 0);
    tapAwayToast();

    // "跳过": uploaded without keywords.
    fake.setReply("image.upload", imageReply(image(9)));
    QVERIFY(importSkippingKeywords(page, {picture("a.png")}));
    QTRY_COMPARE(countLine(page), QStringLiteral("共发现 2 张图片 已导入1张图片"));
    QCOMPARE(fake.requests("image.upload").size(), 1);
    // Skipping saves the keyword request altogether; it does not send an empty one.
    QCOMPARE(fake.requests("image.keyword.set").size(), 0);
    // The imported image 9 comes before image 1, as with every import on this page.
    QCOMPARE(imageIds(page), (QList<qint64>{9, 1}));
}

// Provides main() and runs the slots above. The moc output is included after it because the test
// class is defined in this source file.
QTEST_MAIN(TestImagePages)
#include "tst_image_pages.moc"
