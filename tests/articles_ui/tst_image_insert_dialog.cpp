// The image insertion dialog against the fake back-end: both first loads under one overlay, the
// defaults, the round trip of its two settings (the source as id and name only, no credential
// in the settings file), the fallbacks of a remembered source, the account dialog for an account
// not set up, album ticks against the account source, the position and option boxes, and the
// refusal without any way of placing.
#include "articles_ui_support.h"

#include "articles/ui/album_tile.h"
#include "articles/ui/image_insert_dialog.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/forms/dropdown_select.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/number_stepper.h"
#include "common/style/tap_area.h"
#include "common/lists/tile_grid.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

namespace {
// The settings key of the chosen options, kept as JSON text with album_ids, every, replace and
// align. Tests write it before an opening and read it after an insert, so it must equal the key
// the dialog uses.
const QString kOptions = "article_insert_img";
// The settings key of the source, a JSON object of id and name. Id 0 stands for the local albums;
// any other id used here is an account's.
const QString kSource = "image_select_gpt";

// An account as the back-end lists it. The credentials sit in "api" as JSON text inside a string,
// with a recognisable value that the round trip later searches for in the settings file. Status 1
// makes the account selectable at once; with 0, choosing it opens the account dialog first.
QJsonObject account(qint64 id, const QString &name, int status, const QString &alias = {})
{
    return QJsonObject{{"id", id},         {"name", name},   {"type", "image"}, {"alias", alias},
                       {"status", status}, {"sort", 0},      {"api", "{\"API_KEY\":\"sk-secret-image-key\"}"}};
}

// The thumbnail stays empty, so these tests depend on the id and name of an album and not on a
// picture.
QJsonObject album(qint64 id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"thumbnail", QString()}};
}

// Comparing objects instead of text keeps the checks independent of key order and spacing. Text
// that is not a JSON object gives an empty object.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A key never written reads as an empty string, which is how the refusal test sees that nothing
// was stored.
QString storedText(const QString &key)
{
    return globals().settings->getString(key).value_or(QString());
}

LabelledCheckbox *box(QWidget *dialog, const QString &name)
{
    return child<LabelledCheckbox>(dialog, name);
}

// Reads the check boxes on the tiles, not the dialog's choice, so that a test can hold what is
// shown against what is returned. The ids come in grid order.
QList<qint64> tickedAlbums(ImageInsertDialog *dialog)
{
    QList<qint64> ids;
    for (QWidget *tile : dialog->albumGrid()->tiles()) {
        if (child<LabelledCheckbox>(tile, "albumChoiceBox")->value())
            ids.append(tile->property("albumId").toLongLong());
    }
    return ids;
}

// Gives nullptr for an album without a tile; the callers ask only for albums they have scripted.
QWidget *albumTile(ImageInsertDialog *dialog, qint64 id)
{
    for (QWidget *tile : dialog->albumGrid()->tiles()) {
        if (tile->property("albumId").toLongLong() == id)
            return tile;
    }
    return nullptr;
}

QString shownSource(ImageInsertDialog *dialog)
{
    return dialog->sourceSelect()->comboBox()->currentText();
}
} // namespace

// Each test function runs on its own fixture, made in init() and dropped in cleanup(). The usual
// order is script(), then open(), then clicks, then a check of the result and of the two stored
// settings.
class TestImageInsertDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsAndBothLoadsAtOnce();
    void roundTripWithoutCredentials();
    void rememberedSourceFallsBack_data();
    void rememberedSourceFallsBack();
    void accountNotSetUp_data();
    void accountNotSetUp();
    void albumsAndOptions();

private:
    // Fills result with the outcome of this opening, replacing that of an earlier one. The
    // outcome's value stays empty until the dialog ends with an answer.
    ImageInsertDialog *open(std::shared_ptr<Outcome<std::optional<QJsonObject>>> &result);
    void script(const QJsonArray &accounts, const QJsonArray &albums);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestImageInsertDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    // A failed check here makes Qt Test skip the test function, so no test runs on a back-end that
    // is not ready.
    QVERIFY(m_ui->ready());
}

void TestImageInsertDialog::cleanup()
{
    // The dialogs go first, while the fixture they were opened on still exists.
    closeAllDialogs();
    m_ui.reset();
}

// Must run before the dialog opens, because the dialog asks for both lists as it opens.
void TestImageInsertDialog::script(const QJsonArray &accounts, const QJsonArray &albums)
{
    m_ui->fake().setReply("api.account.search", QJsonObject{{"account_list", accounts}});
    m_ui->fake().setReply("image.album.search", QJsonObject{{"album_list", albums}});
}

ImageInsertDialog *TestImageInsertDialog::open(std::shared_ptr<Outcome<std::optional<QJsonObject>>> &result)
{
    result = start(DialogLauncher::openImageInsertDialog());
    auto *dialog = waitForDialog<ImageInsertDialog>();
    // Waits for the end of loading only, not for an empty overlay: after a failed load a toast is
    // up, and the caller still has to read it. A load that never ends gives nullptr.
    if (dialog && !QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    return dialog;
}

void TestImageInsertDialog::defaultsAndBothLoadsAtOnce()
{
    FakeBackend &fake = m_ui->fake();
    script({account(7, "智谱清言", 1)}, {album(1, "风景"), album(2, "产品图")});
    // Both replies are held before the opening; otherwise they could arrive before the overlay is
    // looked at.
    fake.holdReplies("api.account.search");
    fake.holdReplies("image.album.search");
    auto result = start(DialogLauncher::openImageInsertDialog());
    auto *dialog = waitForDialog<ImageInsertDialog>();
    QVERIFY(dialog);
    // Both are asked at once, under one overlay that stays until both have answered.
    QVERIFY(fake.waitForHeld("api.account.search"));
    QVERIFY(fake.waitForHeld("image.album.search"));
    QCOMPARE(sentFields(fake.lastRequest("api.account.search")), (QStringList{"method=api.account.search", "type=image"}));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    // The albums are released first and the accounts kept back. The 100 ms give an overlay tied to
    // the album load alone the time to vanish, so the check after it would catch that.
    fake.releaseHeld("image.album.search");
    QTest::qWait(100);
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    fake.releaseHeld("api.account.search");
    QTRY_COMPARE(overlayContent(), OverlayContent::None);

    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("图库配图"));
    QCOMPARE(child<QWidget>(dialog, "imageInsertContent")->height(), 470);
    QCOMPARE(shownSource(dialog), QStringLiteral("使用本地图库"));
    QCOMPARE(dialog->sourceSelect()->labels(), (QStringList{"使用本地图库", "智谱清言"}));
    QCOMPARE(tickedAlbums(dialog), QList<qint64>());
    QCOMPARE(dialog->albumGrid()->tiles().size(), 2);
    // The default position is a box of its own, and it comes out as an empty "align" in the result
    // below.
    QVERIFY(box(dialog, "align_default")->value());
    QVERIFY(!box(dialog, "align_left")->value());
    QVERIFY(box(dialog, "sectionsBox")->value());
    QVERIFY(box(dialog, "distanceBox")->value());
    // The wording depends on the sections box: while that is ticked the distance is the fallback
    // for a text without sections. Unticked, the label is just "每 ", as albumsAndOptions() checks.
    QCOMPARE(child<TextLabel>(dialog, "distanceLabel")->text(), QStringLiteral("如果没有则每 "));
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("100"));
    QCOMPARE(box(dialog, "sectionsBox")->toolTip(), QStringLiteral("依据h2标题分段每个段落插入1张图"));
    shoot(&m_ui->window(), "image_insert_dialog");

    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_VERIFY(result->done);
    // "replace" follows the sections box and "every" the distance stepper. With no album ticked
    // the list is empty, and that is still accepted.
    QCOMPARE(result->value, (QJsonObject{{"album_ids", QJsonArray()}, {"every", 100}, {"replace", true}, {"align", ""}}));
    // The local source is stored too, with id 0, so the next opening can tell it from an account.
    QCOMPARE(parsed(storedText(kSource)), (QJsonObject{{"id", 0}, {"name", "使用本地图库"}}));
    // The stored options are the very object returned. Dereferencing the value is possible because
    // the comparison with it above has already passed.
    QCOMPARE(parsed(storedText(kOptions)), *result->value);
}

void TestImageInsertDialog::roundTripWithoutCredentials()
{
    // One account with an alias and one without: the first is labelled "name - alias", the second
    // by its name alone.
    script({account(7, "智谱清言", 1, "绘图"), account(8, "通义万相", 1)}, {album(1, "风景"), album(2, "产品图")});
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ImageInsertDialog *dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(dialog->sourceSelect()->labels(), (QStringList{"使用本地图库", "智谱清言 - 绘图", "通义万相"}));
    // An account as the source: [-id], no album ticked.
    click(albumTile(dialog, 2)->findChild<TapArea *>("albumTileTap"));
    QCOMPARE(tickedAlbums(dialog), QList<qint64>{2});
    // The drop-down takes its key as text, here the account's id. The earlier tick on album 2 must
    // go, since the source is either an account or albums.
    dialog->sourceSelect()->choose("7");
    QTRY_COMPARE(shownSource(dialog), QStringLiteral("智谱清言 - 绘图"));
    QCOMPARE(tickedAlbums(dialog), QList<qint64>());
    click(box(dialog, "align_right")->box());
    // The positions exclude each other although they are check boxes: ticking the right one
    // unticks the default.
    QVERIFY(box(dialog, "align_right")->value());
    QVERIFY(!box(dialog, "align_default")->value());
    // One step of the stepper is 1, from the default 100 to 101, a value that shows the setting is
    // really carried over.
    click(dialog->everyStepper()->upButton());
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("101"));
    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_VERIFY(result->done);
    // An account travels in album_ids as its negated id: account 7 becomes -7, which cannot be
    // mistaken for an album since album ids are positive.
    const QJsonObject expected{{"album_ids", QJsonArray{-7}}, {"every", 101}, {"replace", true}, {"align", "right"}};
    QCOMPARE(result->value, expected);
    // Only the source's id and name are kept; nothing of the account's credentials.
    QCOMPARE(parsed(storedText(kSource)), (QJsonObject{{"id", 7}, {"name", "智谱清言"}}));
    // The settings may reach the disk later than the insert, so the test waits until the file has
    // content before reading it.
    QTRY_VERIFY(QFile(globals().settings->filePath()).size() > 0);
    QFile file(globals().settings->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Finding the key first proves that the file read is the one with the source in it; without
    // that, the two absence checks below would pass on unrelated content.
    QVERIFY(written.contains("image_select_gpt"));
    QVERIFY(!written.contains("sk-secret-image-key"));
    QVERIFY(!written.contains("API_KEY"));

    // The next opening starts from both.
    dialog = open(result);
    QVERIFY(dialog);
    // The stored name has no alias, so the label "智谱清言 - 绘图" has to come from the account list
    // loaded anew.
    QCOMPARE(shownSource(dialog), QStringLiteral("智谱清言 - 绘图"));
    QVERIFY(box(dialog, "align_right")->value());
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("101"));
    // Ticking an album goes back to the local albums and drops the account.
    clickBox(child<LabelledCheckbox>(albumTile(dialog, 1), "albumChoiceBox"));
    QCOMPARE(tickedAlbums(dialog), QList<qint64>{1});
    QCOMPARE(shownSource(dialog), QStringLiteral("使用本地图库"));
    // Unticking the position empties it.
    click(box(dialog, "align_right")->box());
    QVERIFY(!box(dialog, "align_right")->value());
    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_VERIFY(result->done);
    // The positive id is the album itself; -7 is gone from the list, so account and album are
    // never sent together here.
    QCOMPARE(result->value->value("album_ids").toArray(), QJsonArray{1});
    // No position ticked gives the same empty text as the default position.
    QCOMPARE(result->value->value("align").toString(), QString());
    QCOMPARE(parsed(storedText(kSource)), (QJsonObject{{"id", 0}, {"name", "使用本地图库"}}));

    // A remembered local source keeps its albums.
    dialog = open(result);
    QVERIFY(dialog);
    QCOMPARE(tickedAlbums(dialog), QList<qint64>{1});
}

// Each row gives the two stored settings, the method that fails ("" for none), and the source and
// ids expected afterwards. The lists are the same throughout: accounts 7 with status 1 and 8 with
// status 0, and album 1.
void TestImageInsertDialog::rememberedSourceFallsBack_data()
{
    QTest::addColumn<QString>("storedSource");
    QTest::addColumn<QString>("storedOptions");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QJsonArray>("albumIds");
    const QString account = R"({"album_ids":[-7],"every":100,"replace":true,"align":""})";
    const QString local = R"({"id":0,"name":"使用本地图库"})";
    QTest::newRow("usable account") << R"({"id":7,"name":"智谱清言"})" << account << "" << "智谱清言" << QJsonArray{-7};
    // Account 9 is not in the scripted list, so neither the source nor its -9 may survive.
    QTest::newRow("deleted account") << R"({"id":9,"name":"旧账号"})" << R"({"album_ids":[-9],"every":100})" << ""
                                     << "使用本地图库" << QJsonArray();
    // Account 8 is listed but has status 0, which rules it out as a remembered source.
    QTest::newRow("account not set up") << R"({"id":8,"name":"通义万相"})" << R"({"album_ids":[-8]})" << ""
                                        << "使用本地图库" << QJsonArray();
    // The local source shows, so no account is returned.
    QTest::newRow("failed account list: the local albums without the account")
        << R"({"id":7,"name":"智谱清言"})" << account << "api.account.search" << "使用本地图库" << QJsonArray();
    // Both texts are valid JSON but not objects, an array and a bare string; the dialog must then
    // open with its defaults.
    QTest::newRow("corrupt settings") << "[1,2]" << R"("text")" << "" << "使用本地图库" << QJsonArray();
    // Only albums that are listed stay chosen; none when the list could not be read.
    QTest::newRow("an album no longer listed") << local << R"({"album_ids":[1,99]})" << "" << "使用本地图库"
                                               << QJsonArray{1};
    QTest::newRow("failed album list: no album")
        << local << R"({"album_ids":[1]})" << "image.album.search" << "使用本地图库" << QJsonArray();
    QTest::newRow("failed album list keeps the account")
        << R"({"id":7,"name":"智谱清言"})" << account << "image.album.search" << "智谱清言" << QJsonArray{-7};
}

void TestImageInsertDialog::rememberedSourceFallsBack()
{
    QFETCH(QString, storedSource);
    QFETCH(QString, storedOptions);
    QFETCH(QString, failing);
    QFETCH(QString, shown);
    QFETCH(QJsonArray, albumIds);
    // The dialog reads its settings while opening, so they have to be in place before open().
    globals().settings->setString(kSource, storedSource);
    globals().settings->setString(kOptions, storedOptions);
    script({account(7, "智谱清言", 1), account(8, "通义万相", 0)}, {album(1, "风景")});
    if (!failing.isEmpty())
        m_ui->fake().setReply(failing, QJsonObject{}, 1, "读取失败");
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ImageInsertDialog *dialog = open(result);
    QVERIFY(dialog);
    // The failure text is read first and then tapped away, before the insert button is clicked.
    if (!failing.isEmpty()) {
        QCOMPARE(overlayText(), QStringLiteral("读取失败"));
        tapAwayToast();
    }
    // When the accounts could not be read, only the local entry is offered, and the remembered
    // account is not added from its stored name.
    if (failing == "api.account.search")
        QCOMPARE(dialog->sourceSelect()->labels(), QStringList{"使用本地图库"});
    QCOMPARE(shownSource(dialog), shown);
    QCOMPARE(dialog->choice().options().value("album_ids").toArray(), albumIds);
    // The stored options hold either every 100 or no usable value, so 100 is right for each row,
    // by storage or by default.
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("100"));
    // What "插入" returns is what the dialog shows: the ticked albums, or the account shown.
    QList<qint64> ticked;
    // Only positive ids are albums with a box to tick: [-7] leaves no tick expected, [1] expects
    // album 1 ticked.
    for (const QJsonValue &id : albumIds) {
        if (id.toInteger() > 0)
            ticked.append(id.toInteger());
    }
    QCOMPARE(tickedAlbums(dialog), ticked);
    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_VERIFY(result->done);
    QVERIFY(result->value);
    QCOMPARE(result->value->value("album_ids").toArray(), albumIds);
}

// An undefined result stands for closing the account dialog; any other value is what saving
// answers with. album_ids is expected to keep album 1, become -8, or be emptied.
void TestImageInsertDialog::accountNotSetUp_data()
{
    QTest::addColumn<QJsonValue>("dialogResult");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QJsonArray>("albumIds");
    QTest::newRow("closed: nothing changes")
        << QJsonValue(QJsonValue::Undefined) << "使用本地图库" << QStringList{"使用本地图库", "通义万相"} << QJsonArray{1};
    QTest::newRow("saved: taken with its title")
        << QJsonValue(account(8, "通义万相", 1, "新")) << "通义万相 - 新" << QStringList{"使用本地图库", "通义万相 - 新"}
        << QJsonArray{-8};
    // A result with is_del true reports the account as deleted. The entry disappears from the
    // drop-down and the local source shows, but album 1, ticked before, does not come back.
    QTest::newRow("deleted: leaves the choices")
        << QJsonValue(QJsonObject{{"is_del", true}}) << "使用本地图库" << QStringList{"使用本地图库"} << QJsonArray();
}

void TestImageInsertDialog::accountNotSetUp()
{
    QFETCH(QJsonValue, dialogResult);
    QFETCH(QString, shown);
    QFETCH(QStringList, choices);
    QFETCH(QJsonArray, albumIds);
    QJsonObject opened;
    // Puts a scripted dialog in place of the real account dialog. It notes the account it was
    // opened with and answers with this row's result.
    DialogLauncher::factories().apiAccountDialog = [&opened, dialogResult](const QJsonObject &account,
                                                                           const DialogLauncher::ApiAccountOptions &) {
        opened = account;
        return new ScriptedDialog(dialogResult);
    };
    script({account(8, "通义万相", 0)}, {album(1, "风景")});
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ImageInsertDialog *dialog = open(result);
    QVERIFY(dialog);
    // Album 1 is ticked before the account is chosen, so the "closed" row can show that backing
    // out leaves the tick alone.
    click(albumTile(dialog, 1)->findChild<TapArea *>("albumTileTap"));
    // Account 8 has status 0, so choosing it does not select it yet but opens the account dialog.
    dialog->sourceSelect()->choose("8");
    auto *account = waitForDialog<ScriptedDialog>();
    QVERIFY(account);
    QCOMPARE(opened.value("id").toInteger(), 8);
    if (dialogResult.isUndefined())
        click(account->cancelButton());
    else
        click(account->saveButton());
    // The answer is taken over only after the account dialog has gone, hence the waiting checks on
    // the top dialog and the source shown.
    QTRY_COMPARE(topDialog(), dialog);
    QTRY_COMPARE(shownSource(dialog), shown);
    QCOMPARE(dialog->sourceSelect()->labels(), choices);
    // The choice is read straight from the dialog, without inserting, so nothing is stored in this
    // test.
    QCOMPARE(dialog->choice().options().value("album_ids").toArray(), albumIds);
}

void TestImageInsertDialog::albumsAndOptions()
{
    // Every 0 means that no pictures are placed by distance; with replace true, the sections
    // remain as the way of placing.
    globals().settings->setString(kOptions, R"({"album_ids":[],"every":0,"replace":true,"align":""})");
    script({}, {});
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> result;
    ImageInsertDialog *dialog = open(result);
    QVERIFY(dialog);
    QVERIFY(child<EmptyStateView>(dialog, "noImageAlbums")->isVisible());
    QCOMPARE(child<EmptyStateView>(dialog, "noImageAlbums")->title(), QStringLiteral("暂无图片，请进入图库创建相册。"));
    // Stored every 0: the distance box opens unticked; ticking it puts 100 back.
    QVERIFY(!box(dialog, "distanceBox")->value());
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("0"));
    clickBox(box(dialog, "distanceBox"));
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("100"));
    // The stepper's text and the choice behind it are checked separately, since either could lag
    // behind the other.
    QCOMPARE(dialog->choice().every(), 100);

    // Neither way of placing: refused, nothing stored.
    clickBox(box(dialog, "distanceBox"));
    clickBox(box(dialog, "sectionsBox"));
    QCOMPARE(child<TextLabel>(dialog, "distanceLabel")->text(), QStringLiteral("每 "));
    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请设置配图选项"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The outcome is still open: the refusal leaves the dialog up, and the same dialog is used
    // again below.
    QVERIFY(!result->done);
    // The source key is checked because this test wrote the options key itself, so only the source
    // can show that nothing was stored.
    QCOMPARE(storedText(kSource), QString());
    tapAwayToast();

    // Sections only: replace true, every 0.
    clickBox(box(dialog, "sectionsBox"));
    click(child<QPushButton>(dialog, "insertButton"));
    QTRY_VERIFY(result->done);
    // A distance of 0 is valid in the result as long as replace is true; only the two missing
    // together are refused.
    QCOMPARE(result->value, (QJsonObject{{"album_ids", QJsonArray()}, {"every", 0}, {"replace", true}, {"align", ""}}));
}

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImageInsertDialog)
#include "tst_image_insert_dialog.moc"
