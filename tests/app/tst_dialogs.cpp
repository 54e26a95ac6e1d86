/*
 * Drives the dialog launchers and the dialog host through the real main window and checks what the
 * awaiting caller gets back. A launcher gets its dialog from an entry in factories(), shows it and
 * resumes its caller when the dialog closes; the tests put a ScriptedDialog there, so that a
 * button click ends it with a known result. The describe functions turn the different result types
 * into one string, which lets a single table of launchers serve several data-driven tests.
 * factories() is shared by the whole process and ShellFixture empties it on construction, so
 * factories must be set after the shell is built.
 */
#include "app_test_support.h"

#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/dialog_mask.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace DialogLauncher;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object without any
// error, so a typing mistake in a literal shows up as {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Wraps the value in a one-element array, because a JSON document holds only an object or an array
// at its top level. So true becomes [true], and a list of one map becomes [[{...}]]. The task is
// taken by value to live in the coroutine's frame while it waits.
template<typename T>
QCoro::Task<QString> describe(QCoro::Task<std::optional<T>> task)
{
    const std::optional<T> value = co_await std::move(task);
    // An empty optional stays distinct from an empty map, which would read [{}].
    if (!value)
        co_return QStringLiteral("nothing");
    co_return QString::fromUtf8(QJsonDocument(QJsonArray{QJsonValue(*value)}).toJson(QJsonDocument::Compact));
}

// For a launcher that returns a plain map instead of an optional: there is no "nothing" case and
// no brackets, so an empty answer reads {}.
QCoro::Task<QString> describeMap(QCoro::Task<QJsonObject> task)
{
    const QJsonObject value = co_await std::move(task);
    co_return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// Shows only that the task came to its end. The text is the same as for an empty optional, so one
// expected value serves both kinds of launcher.
QCoro::Task<QString> describeVoid(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return QStringLiteral("nothing");
}

using Launch = std::function<QCoro::Task<QString>()>;

// Every launcher, called with sample arguments.
const QHash<QString, Launch> &launchers()
{
    // Each entry is a function, so building the table opens no dialog; the launcher runs when the
    // entry is called. Arguments left out here take the launcher's defaults, which the expected
    // arguments in the tests then include.
    static const QHash<QString, Launch> table{
        {QStringLiteral("ServerDialog"), [] { return describe(openServerDialog(json(R"({"id":3,"name":"1.2.3.4"})"))); }},
        {QStringLiteral("PanelAccountDialog"), [] { return describe(openPanelAccountDialog(3)); }},
        {QStringLiteral("SshKeyDialog"), [] { return describe(openSshKeyDialog()); }},
        {QStringLiteral("AddSitesDialog"), [] { return describe(openAddSitesDialog(json(R"({"id":3})"))); }},
        {QStringLiteral("EditSiteDialog"), [] { return describe(openEditSiteDialog(42)); }},
        {QStringLiteral("SiteAdminDialog"), [] { return describeMap(openSiteAdminDialog(json(R"({"id":42})"))); }},
        {QStringLiteral("ImportSitesDialog"), [] { return describeVoid(openImportSitesDialog()); }},
        {QStringLiteral("ExportPackageDialog"), [] { return describe(openExportPackageDialog(42)); }},
        {QStringLiteral("SelectableListDialog"),
         [] { return describe(openSelectableListDialog(QStringLiteral("选择广告"), nullptr, QJsonArray())); }},
        {QStringLiteral("ApiAccountDialog"), [] { return describe(openApiAccountDialog(json(R"({"id":1,"api":{"API_KEY":"sk-secret-42"}})"), {.addMode = true})); }},
        {QStringLiteral("GptSelectDialog"), [] { return describe(openGptSelectDialog()); }},
        {QStringLiteral("TranslationSelectDialog"), [] { return describe(openTranslationSelectDialog()); }},
        {QStringLiteral("PublishTaskDialog"), [] { return describe(openPublishTaskDialog({.scheduleRequired = true})); }},
        {QStringLiteral("AiWritingDialog"), [] { return describe(openAiWritingDialog({})); }},
        {QStringLiteral("RewriteSettingsDialog"),
         [] { return describe(openRewriteSettingsDialog(QStringLiteral("智能改写"), {.apiId = 5})); }},
        {QStringLiteral("CategoryPickerDialog"), [] { return describe(openCategoryPicker()); }},
        {QStringLiteral("CategoryTreePickerDialog"), [] { return describe(openCategoryTreePicker()); }},
        {QStringLiteral("ArticleExportDialog"), [] { return describe(openArticleExportDialog()); }},
        {QStringLiteral("ArticleImportDialog"), [] { return describe(openArticleImportDialog()); }},
        {QStringLiteral("ImageInsertDialog"), [] { return describe(openImageInsertDialog()); }},
        {QStringLiteral("CodeInsertDialog"), [] { return describe(openCodeInsertDialog()); }},
        {QStringLiteral("PriceRuleDialog"),
         [] { return describeVoid(openPriceRuleDialog(QJsonArray{1, 2}, QJsonArray(), 0, 7)); }},
        {QStringLiteral("ProductImportDialog"), [] { return describeVoid(openProductImportDialog()); }},
    };
    return table;
}

// Finds a dialog by object name anywhere below the window. One that has finished may still be in
// the widget tree, so it is passed over; without an open match the result is null, which callers
// must check before use.
template<typename T = DialogLayer>
T *shownDialog(MainWindow &window, const QString &name)
{
    for (T *dialog : window.findChildren<T *>(name)) {
        if (dialog->isVisible() && !dialog->isFinished())
            return dialog;
    }
    return nullptr;
}

// What the test factories were given: how often they were called and, by name, the
// arguments of the last call.
struct Given
{
    int calls = 0;
    QJsonObject arguments;
};

// Keeps an absent optional visible as JSON null, so that the recorded arguments hold the key
// either way: absent rows give "rows":null.
QJsonValue orNull(const auto &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// Sets every factory to one that notes its arguments in given and builds a scripted dialog
// whose "保存" closes with saveResult.
void installRecordingFactories(Given *given, const QJsonValue &saveResult)
{
    // The factories keep copies of this lambda after the function has returned, so it captures by
    // value. It copies only the pointer given, whose target must therefore live until the
    // factories are replaced.
    const auto note = [given, saveResult](const QJsonObject &arguments) -> DialogLayer * {
        ++given->calls;
        given->arguments = arguments;
        // Made without a parent; it gets into the main window only when the launcher shows it.
        return new ScriptedDialog(saveResult);
    };
    // A reference to the shared table, so the assignments below stay in force after this function
    // until someone replaces them.
    Factories &f = factories();
    f.serverDialog = [note](const QJsonObject &host) { return note({{"host", host}}); };
    f.panelAccountDialog = [note](qint64 hostId) { return note({{"hostId", hostId}}); };
    f.sshKeyDialog = [note](const QJsonObject &pair) { return note({{"pair", pair}}); };
    f.addSitesDialog = [note](const QJsonObject &host, const SiteRowList &rows, const QJsonArray &groupIds) {
        return note({{"host", host}, {"rows", orNull(rows)}, {"groupIds", groupIds}});
    };
    f.editSiteDialog = [note](qint64 websiteId) { return note({{"websiteId", websiteId}}); };
    f.siteAdminDialog = [note](const QJsonObject &website) { return note({{"website", website}}); };
    f.importSitesDialog = [note] { return note({}); };
    f.exportPackageDialog = [note](qint64 websiteId) { return note({{"websiteId", websiteId}}); };
    // A widget and a callback have no JSON form, so only their presence is noted. The recorder
    // does not take over emptyView, which is fine here because the table of launchers passes
    // nullptr.
    f.selectableListDialog = [note](const QString &title, QWidget *emptyView, const QJsonArray &records,
                                    const SelectableListOptions &options) {
        // An undefined value is turned into null, since a QJsonObject drops a key whose value is
        // undefined and the comparison would then miss it.
        return note({{"title", title},
                     {"emptyView", emptyView != nullptr},
                     {"records", records},
                     {"width", options.width},
                     {"height", options.height},
                     {"onDelete", bool(options.onDelete)},
                     {"value", options.value.isUndefined() ? QJsonValue() : options.value}});
    };
    f.apiAccountDialog = [note](const QJsonObject &account, const ApiAccountOptions &options) {
        return note({{"account", account}, {"addMode", options.addMode}, {"allowDelete", options.allowDelete}});
    };
    f.gptSelectDialog = [note] { return note({}); };
    f.translationSelectDialog = [note] { return note({}); };
    f.publishTaskDialog = [note](const PublishTaskOptions &options) {
        return note({{"values", options.values}, {"scheduleRequired", options.scheduleRequired}});
    };
    f.aiWritingDialog = [note](const QJsonObject &data) { return note({{"data", data}}); };
    // The three options are optionals: with only apiId set to 5, the record holds "api_id":5 and
    // null for script and cate_keys.
    f.rewriteSettingsDialog = [note](const QString &title, const RewriteSettingsOptions &options) {
        return note({{"title", title},
                     {"api_id", orNull(options.apiId)},
                     {"script", orNull(options.script)},
                     {"cate_keys", orNull(options.cateKeys)}});
    };
    f.categoryPickerDialog = [note] { return note({}); };
    f.categoryTreePickerDialog = [note] { return note({}); };
    f.articleExportDialog = [note] { return note({}); };
    f.articleImportDialog = [note] { return note({}); };
    f.imageInsertDialog = [note] { return note({}); };
    f.codeInsertDialog = [note] { return note({}); };
    f.priceRuleDialog = [note](const QJsonArray &check, const QJsonArray &unCheck, qint64 cateId, qint64 tagId) {
        return note({{"product_check", check}, {"product_un_check", unCheck}, {"cate_id", cateId}, {"tag_id", tagId}});
    };
    f.productImportDialog = [note] { return note({}); };
}

// Every text the window shows: labels, fields and buttons.
QStringList shownTexts(QWidget *root)
{
    // Visibility is not checked, so text in a hidden field counts too. Only the four widget kinds
    // below are read; another kind of text widget needs its own loop.
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        texts.append(edit->text());
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        texts.append(edit->toPlainText());
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        texts.append(button->text());
    return texts;
}

// The messages logged while it lives.
QStringList g_logged;
// Global because a Qt message handler is a plain function and cannot carry an object with it.
QtMessageHandler g_previousHandler = nullptr;

// Records the message and passes it on, so that the handler installed before, such as QtTest's,
// still sees everything.
void noteMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Installs noteMessage() for its lifetime. Two of them must not overlap: the second would save
// noteMessage() as the previous handler, and each message would then call itself without end.
class LogCapture final
{
public:
    LogCapture()
    {
        // Emptied at the start, not at the end: the messages can still be read after the capture
        // has ended, until the next one begins.
        g_logged.clear();
        g_previousHandler = qInstallMessageHandler(noteMessage);
    }
    ~LogCapture() { qInstallMessageHandler(g_previousHandler); }
    // A copy would put the previous handler back when it is destroyed, while the original is still
    // capturing.
    Q_DISABLE_COPY_MOVE(LogCapture)
};

// A dialog that opens the key-pair dialog through its launcher and closes with what came back.
class NestingDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NestingDialog)

public:
    // The log belongs to the caller and must outlive the dialog, because openInner() writes to it
    // after its wait.
    explicit NestingDialog(QStringList *log) : m_log(log)
    {
        setObjectName(QStringLiteral("nestingDialog"));
        setMinimumSize(500, 300);
        m_open = new QPushButton(QStringLiteral("创建密钥对"), this);
        m_open->setObjectName(QStringLiteral("openInnerButton"));
        // Near the corner on purpose for the mask check: with both dialogs centred at 500x300 and
        // 360x200, the inner one starts 50 pixels below this one's top, while the button's centre
        // lies at about 40, so the mask and not the inner dialog covers it.
        m_open->setGeometry(20, 20, 140, 40);
        connect(m_open, &QPushButton::clicked, this, &NestingDialog::openInner);
    }
    QPushButton *openButton() const { return m_open; }

private:
    // Started by the click with nobody awaiting it: it runs up to the inner dialog's wait, returns
    // to the event loop, and goes on when that dialog closes.
    QCoro::Task<> openInner()
    {
        // This dialog may be destroyed while the inner one is open. The guarded pointer lives in
        // the coroutine's frame and not in the dialog, so it can still be asked afterwards.
        QPointer self(this);
        const std::optional<QJsonObject> pair = co_await openSshKeyDialog();
        // Past this point members are used, which must not happen once the dialog is gone.
        if (!self)
            co_return;
        // Noted before finish(), since finishing is what lets outerFlow() go on and write its own
        // line.
        m_log->append(QStringLiteral("inner returned"));
        // A cancelled inner dialog is passed on as "inner":null, so the key is present in either
        // case.
        finish(QJsonObject{{QStringLiteral("inner"), pair ? QJsonValue(*pair) : QJsonValue()}});
    }

    QStringList *m_log;
    QPushButton *m_open;
};

// Plays the caller of the outer dialog. The shared outcome is held by value, so it survives until
// the coroutine ends even if the test returns earlier; the log is a plain pointer and has to stay
// alive by itself.
QCoro::Task<> outerFlow(QStringList *log, std::shared_ptr<Outcome<QJsonValue>> outcome)
{
    const QJsonValue result = co_await showDialog(new NestingDialog(log));
    log->append(QStringLiteral("outer returned"));
    outcome->value = result;
    outcome->done = true;
}

} // namespace

// Has no members: each test builds its own ShellFixture, and the only state they share is the
// process-wide table of factories.
class TestDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void everyLauncherHandsOnItsArguments_data();
    void everyLauncherHandsOnItsArguments();
    void launcherWithoutFactoryReturnsAtOnce_data();
    void launcherWithoutFactoryReturnsAtOnce();
    void launcherReturnsWhatTheDialogClosedWith_data();
    void launcherReturnsWhatTheDialogClosedWith();
    void nestedDialogsReturnInOrder();
    void clickOutsideClosesOnlyWhenAllowed_data();
    void clickOutsideClosesOnlyWhenAllowed();
    void keyboardStaysInsideTheDialog();
    void alertStyles_data();
    void alertStyles();
};

void TestDialogs::everyLauncherHandsOnItsArguments_data()
{
    QTest::addColumn<QString>("launcher");
    // What the factory gets, by argument name.
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QJsonValue>("saveResult");
    QTest::addColumn<QString>("returned");

    // One sample for each kind of result. A launcher hands on only the kind it expects, so each
    // row must use the one that fits its dialog.
    const QJsonValue map(json(R"({"saved":1})"));
    const QJsonValue list(QJsonArray{json(R"({"domain":"a.com"})")});
    const QJsonValue flag(true);
    // The outer brackets come from describe(), not from the dialog.
    const QString mapReturned = R"([{"saved":1}])";
    const QString listReturned = R"([[{"domain":"a.com"}]])";
    const QJsonObject none;
    // The name serves twice, as the row's tag and as the key into launchers(), so it must match
    // the table exactly.
    const auto row = [](const char *name, const QJsonObject &arguments, const QJsonValue &saveResult,
                        const QString &returned) {
        QTest::newRow(name) << QString::fromLatin1(name) << arguments << saveResult << returned;
    };
    row("ServerDialog", json(R"({"host":{"id":3,"name":"1.2.3.4"}})"), map, mapReturned);
    row("PanelAccountDialog", json(R"({"hostId":3})"), map, mapReturned);
    row("SshKeyDialog", json(R"({"pair":{}})"), map, mapReturned);
    // The table passes only the host; the null rows and the empty groupIds are what the launcher
    // fills in.
    row("AddSitesDialog", json(R"({"host":{"id":3},"rows":null,"groupIds":[]})"), list, listReturned);
    row("EditSiteDialog", json(R"({"websiteId":42})"), map, mapReturned);
    // Always a map, without the list around it.
    row("SiteAdminDialog", json(R"({"website":{"id":42}})"), map, R"({"saved":1})");
    // The dialog does close with a map here, which shows that this launcher drops it.
    row("ImportSitesDialog", none, map, "nothing");
    row("ExportPackageDialog", json(R"({"websiteId":42})"), flag, "[true]");
    // The table passes no options, so the width of 320, the height of 260 and the null value are
    // the defaults of SelectableListOptions.
    row("SelectableListDialog",
        json(R"({"title":"选择广告","emptyView":false,"records":[],"width":320,"height":260,"onDelete":false,)"
             R"("value":null})"),
        map, mapReturned);
    // The key reaches the dialog, which needs it, and nothing shows or logs it.
    row("ApiAccountDialog",
        json(R"({"account":{"id":1,"api":{"API_KEY":"sk-secret-42"}},"addMode":true,"allowDelete":true})"), map,
        mapReturned);
    row("GptSelectDialog", none, map, mapReturned);
    row("TranslationSelectDialog", none, map, mapReturned);
    row("PublishTaskDialog", json(R"({"values":{},"scheduleRequired":true})"), map, mapReturned);
    row("AiWritingDialog", json(R"({"data":{}})"), list, listReturned);
    row("RewriteSettingsDialog", json(R"({"title":"智能改写","api_id":5,"script":null,"cate_keys":null})"), map,
        mapReturned);
    row("CategoryPickerDialog", none, map, mapReturned);
    row("CategoryTreePickerDialog", none, map, mapReturned);
    row("ArticleExportDialog", none, map, mapReturned);
    row("ArticleImportDialog", none, flag, "[true]");
    row("ImageInsertDialog", none, map, mapReturned);
    row("CodeInsertDialog", none, map, mapReturned);
    // Nothing, also after the dialog's work.
    row("PriceRuleDialog", json(R"({"product_check":[1,2],"product_un_check":[],"cate_id":0,"tag_id":7})"), map,
        "nothing");
    row("ProductImportDialog", none, map, "nothing");
    // This counts the table, not the rows above: a launcher added there needs a row here as well
    // as a new number.
    QCOMPARE(launchers().size(), 23);
}

void TestDialogs::everyLauncherHandsOnItsArguments()
{
    QFETCH(QString, launcher);
    QFETCH(QJsonObject, arguments);
    QFETCH(QJsonValue, saveResult);
    QFETCH(QString, returned);
    // value() gives an empty function for an unknown name, and calling that would throw.
    QVERIFY(launchers().contains(launcher));

    ShellFixture shell;
    QVERIFY(shell.ready());
    Given given;
    // Must come after the shell, whose constructor empties the factories.
    installRecordingFactories(&given, saveResult);
    // Begins before the launcher is called, so that messages logged while the dialog is being
    // opened are included.
    const LogCapture log;
    // The launcher runs at once up to its wait for the dialog, which is why the dialog can be
    // looked up next without turning the event loop.
    auto outcome = start(launchers().value(launcher)());

    // The factory's dialog opens inside the main window, over the screens, given the launcher's
    // arguments unchanged.
    auto *dialog = shownDialog<ScriptedDialog>(shell.window(), QStringLiteral("scriptedDialog"));
    QVERIFY(dialog);
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(given.calls, 1);
    // Compares by content; the order in which the keys were written does not matter.
    QCOMPARE(given.arguments, arguments);
    QVERIFY(!outcome->done);
    // A secret among them is neither shown nor logged on the way.
    for (const QString &text : shownTexts(&shell.window()))
        QVERIFY2(!text.contains(QStringLiteral("sk-secret")), qPrintable(text));
    for (const QString &message : std::as_const(g_logged))
        QVERIFY2(!message.contains(QStringLiteral("sk-secret")), qPrintable(message));

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The caller resumes through the event loop after the click, so this has to wait instead of
    // checking once.
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, returned);
    QCOMPARE(openDialogCount(), 0);
    // The factories point to given, a local of this test, and must not keep that pointer beyond
    // it.
    factories() = {};
}

void TestDialogs::launcherWithoutFactoryReturnsAtOnce_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<QString>("returned");
    // A hash gives its keys in no particular order; sorting keeps the rows in the same order on
    // each run.
    QStringList names = launchers().keys();
    names.sort();
    QCOMPARE(names.size(), 23);
    for (const QString &name : std::as_const(names)) {
        // The back-office account launcher always answers a map.
        const QString returned = name == u"SiteAdminDialog" ? QStringLiteral("{}") : QStringLiteral("nothing");
        QTest::newRow(qPrintable(name)) << name << returned;
    }
}

void TestDialogs::launcherWithoutFactoryReturnsAtOnce()
{
    QFETCH(QString, launcher);
    QFETCH(QString, returned);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // The shell has already emptied them; it is repeated because the whole test rests on it.
    factories() = {};
    auto outcome = start(launchers().value(launcher)());
    // Checked without waiting: the launcher must have returned before start() did, with no turn of
    // the event loop.
    QVERIFY(outcome->done);
    QCOMPARE(outcome->value, returned);
    QCOMPARE(openDialogCount(), 0);
    QVERIFY(!topDialog());

    // The rest concerns a widget handed to the launcher, which only the list dialog takes.
    if (launcher != u"SelectableListDialog")
        return;
    // The list dialog's empty view, which no dialog took over, goes at once.
    QPointer<QWidget> emptyView = new QLabel(QStringLiteral("暂无数据"));
    auto list = start(describe(openSelectableListDialog(QStringLiteral("选择广告"), emptyView, QJsonArray())));
    QVERIFY(list->done);
    // No events have been processed since the call, so a mere deleteLater() would leave the
    // pointer set; the launcher has to delete the view directly.
    QVERIFY(emptyView.isNull());
}

void TestDialogs::launcherReturnsWhatTheDialogClosedWith_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<QJsonValue>("saveResult");
    // True clicks "保存", which closes with saveResult; false clicks "取消", which closes without a
    // result.
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("returned");

    const QJsonValue host(json(R"({"id":3,"name":"1.2.3.4"})"));
    QTest::newRow("map saved") << "ServerDialog" << host << true << R"([{"id":3,"name":"1.2.3.4"}])";
    QTest::newRow("map dialog cancelled") << "ServerDialog" << host << false << "nothing";
    // The dialog closes with [1] where a map is expected. The launcher answers nothing instead of
    // an empty map, which would read [{}].
    QTest::newRow("map dialog closing with a list") << "ServerDialog" << QJsonValue(QJsonArray{1}) << true
                                                    << "nothing";
    QTest::newRow("flag after export") << "ExportPackageDialog" << QJsonValue(true) << true << "[true]";
    // A caller must be able to tell a cancelled export from one that answered false, which would
    // read [false].
    QTest::newRow("export cancelled: nothing, not false")
        << "ExportPackageDialog" << QJsonValue(true) << false << "nothing";
    QTest::newRow("rows saved") << "AddSitesDialog" << QJsonValue(QJsonArray{json(R"({"domain":"a.com"})")})
                                << true << R"([[{"domain":"a.com"}]])";
    QTest::newRow("price rule returns nothing after its work")
        << "PriceRuleDialog" << QJsonValue(json(R"({"done":true})")) << true << "nothing";
}

void TestDialogs::launcherReturnsWhatTheDialogClosedWith()
{
    QFETCH(QString, launcher);
    QFETCH(QJsonValue, saveResult);
    QFETCH(bool, save);
    QFETCH(QString, returned);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // The factories get the launcher's arguments unchanged.
    QJsonObject givenHost;
    // Starts at a value other than the expected 42, so a factory that was never called cannot pass
    // the check below.
    qint64 givenId = 0;
    QJsonArray givenCheck;
    // These lambdas refer to locals of this test, so the factories are emptied again at its end.
    factories().serverDialog = [&](const QJsonObject &host) {
        givenHost = host;
        return new ScriptedDialog(saveResult);
    };
    factories().exportPackageDialog = [&](qint64 id) {
        givenId = id;
        return new ScriptedDialog(saveResult);
    };
    // Its arguments are not kept, since everyLauncherHandsOnItsArguments() compares them in full.
    factories().addSitesDialog = [&](const QJsonObject &, const SiteRowList &, const QJsonArray &) {
        return new ScriptedDialog(saveResult);
    };
    factories().priceRuleDialog = [&](const QJsonArray &check, const QJsonArray &, qint64, qint64) {
        givenCheck = check;
        return new ScriptedDialog(saveResult);
    };

    auto outcome = start(launchers().value(launcher)());
    // Looks for any DialogLayer, as the template's default type says; the object name picks the
    // scripted one.
    auto *dialog = shownDialog(shell.window(), QStringLiteral("scriptedDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(save ? QStringLiteral("saveButton") : QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, returned);

    if (launcher == QLatin1String("ServerDialog"))
        QCOMPARE(givenHost, json(R"({"id":3,"name":"1.2.3.4"})"));
    if (launcher == QLatin1String("ExportPackageDialog"))
        QCOMPARE(givenId, 42);
    if (launcher == QLatin1String("PriceRuleDialog"))
        QCOMPARE(givenCheck, (QJsonArray{1, 2}));
    factories() = {};
}

void TestDialogs::nestedDialogsReturnInOrder()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    factories().sshKeyDialog = [](const QJsonObject &) { return new ScriptedDialog(json(R"({"id":9,"name":"key"})")); };
    QStringList log;
    auto outcome = std::make_shared<Outcome<QJsonValue>>();
    // Runs up to the wait in showDialog(), so the outer dialog is already open when the next line
    // looks for it.
    outerFlow(&log, outcome);

    auto *outer = shownDialog<NestingDialog>(shell.window(), QStringLiteral("nestingDialog"));
    QVERIFY(outer);
    QTest::mouseClick(outer->openButton(), Qt::LeftButton);
    // The click is delivered directly and openInner() runs up to its wait within it, so the inner
    // dialog is there without waiting.
    auto *inner = shownDialog(shell.window(), QStringLiteral("scriptedDialog"));
    QVERIFY(inner);
    QCOMPARE(topDialog(), inner);
    QCOMPARE(openDialogCount(), 2);
    // The newer dialog's mask covers the older one: a click there does not reach it.
    const QPoint outerButton = outer->openButton()->mapTo(&shell.window(), outer->openButton()->rect().center());
    // childAt() returns the topmost widget at the point. If the mask did not cover the older
    // dialog, that would be its button and the cast would give null.
    QVERIFY(qobject_cast<DialogMask *>(shell.window().childAt(outerButton)));
    // Each dialog has its own mask, so this also makes sure that it is the newer one's and not the
    // one behind the outer dialog.
    QCOMPARE(qobject_cast<DialogMask *>(shell.window().childAt(outerButton))->dialog(), inner);

    QTest::mouseClick(inner->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    QTRY_VERIFY(outcome->done);
    // The outer caller can go on only after the inner result has passed through NestingDialog,
    // which fixes this order.
    QCOMPARE(log, (QStringList{QStringLiteral("inner returned"), QStringLiteral("outer returned")}));
    QCOMPARE(outcome->value, QJsonValue(json(R"({"inner":{"id":9,"name":"key"}})")));
    QCOMPARE(openDialogCount(), 0);
}

void TestDialogs::clickOutsideClosesOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("default: stays") << false;
    QTest::newRow("dialog allows it: closes with nothing") << true;
}

void TestDialogs::clickOutsideClosesOnlyWhenAllowed()
{
    QFETCH(bool, allowed);
    ShellFixture shell;
    QVERIFY(shell.ready());
    // A save would return 1, so the undefined result expected below can only come from closing
    // without saving.
    auto *dialog = new ScriptedDialog(QJsonValue(1));
    dialog->setClosesOnOutsideClick(allowed);
    auto outcome = start(showDialog(dialog));

    // A click inside the dialog never closes it.
    QTest::mouseClick(shell.window().windowHandle(), Qt::LeftButton, {},
                      dialog->mapTo(&shell.window(), QPoint(5, 5)));
    QCOMPARE(topDialog(), dialog);
    // Near the window's top left corner, well away from the centred dialog. The click goes to the
    // window and not to a chosen widget, so whatever lies on top there receives it.
    QTest::mouseClick(shell.window().windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    if (allowed) {
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->value.isUndefined());
    } else {
        QCOMPARE(topDialog(), dialog);
        QVERIFY(!outcome->done);
        // Ends the wait that is still pending, so that the coroutine finishes while the shell
        // exists.
        closeAllDialogs();
        QTRY_VERIFY(outcome->done);
    }
}

void TestDialogs::keyboardStaysInsideTheDialog()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    auto *dialog = new ScriptedDialog(QJsonValue(QStringLiteral("entered")));
    auto outcome = start(showDialog(dialog));
    QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));

    // Tab goes round the dialog's own buttons only.
    for (int i = 0; i < 5; ++i) {
        // Five presses for two buttons, so the focus has to wrap round more than once instead of
        // leaving for the screen behind.
        QTest::keyClick(shell.window().windowHandle(), Qt::Key_Tab);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    }
    // Going backwards has an edge of its own, at the first button.
    QTest::keyClick(shell.window().windowHandle(), Qt::Key_Backtab);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));

    // Esc closes it only when the dialog says so.
    QTest::keyClick(shell.window().windowHandle(), Qt::Key_Escape);
    QVERIFY(!dialog->isFinished());

    // Enter presses the default button, also while another button has the focus.
    dialog->cancelButton()->setFocus();
    QTest::keyClick(shell.window().windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(outcome->done);
    // This tells the two buttons apart: had Enter pressed the focused "取消", the result would be
    // undefined.
    QCOMPARE(outcome->value, QJsonValue(QStringLiteral("entered")));

    // A second dialog is needed because the first is finished by now; it differs in allowing Esc,
    // and closing that way gives no result.
    auto *escapable = new ScriptedDialog(QJsonValue(1));
    escapable->setClosesOnEscape(true);
    auto second = start(showDialog(escapable));
    QTest::keyClick(shell.window().windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(second->done);
    QVERIFY(second->value.isUndefined());
}

void TestDialogs::alertStyles_data()
{
    QTest::addColumn<bool>("closable");
    QTest::newRow("alertStyle") << false;
    QTest::newRow("closableAlertStyle") << true;
}

void TestDialogs::alertStyles()
{
    QFETCH(bool, closable);
    ShellFixture shell;
    QVERIFY(shell.ready());
    auto *alert = new AlertDialog(closable ? AlertDialog::Style::Closable : AlertDialog::Style::Plain,
                                  closable ? QStringLiteral("设置管理员") : QStringLiteral("删除分组"),
                                  QStringLiteral("该操作将永久删除 网站 a.com，且无法撤销。是否继续该操作？"));
    QPushButton *confirm = alert->addButton(QStringLiteral("确定"), true);
    alert->addButton(QStringLiteral("取消"));
    // With the alert as context object the connection ends together with it, so the captured
    // pointer is not used after its deletion.
    QObject::connect(confirm, &QPushButton::clicked, alert, [alert] { alert->finish(QJsonValue(true)); });
    auto outcome = start(showDialog(alert));

    // It slides down from above and comes to rest in the centre of the window.
    const int startY = alert->y();
    // The position is final only once the mask has stopped sliding. An alert without a parent, or
    // with one that is no DialogMask, counts as resting, so the wait ends in that case too.
    QTRY_VERIFY(!alert->parentWidget() || !qobject_cast<DialogMask *>(alert->parentWidget())->isSliding());
    // y grows downwards, so a smaller start value means that the alert came from above.
    QVERIFY(startY < alert->y());
    // One pixel is allowed for rounding: an alert 200 high at y 200 in a window 600 high has its
    // centre at (200 + 399) / 2 = 299, while half the window is 300.
    QVERIFY(qAbs(alert->geometry().center().y() - shell.window().height() / 2) <= 1);
    QVERIFY(qAbs(alert->geometry().center().x() - shell.window().width() / 2) <= 1);

    // The surroundings are black at 87 %.
    const QImage picture = shell.window().grab().toImage();
    // A point near the bottom left corner, clear of the centred alert, so it shows only the mask
    // over the screen.
    const QColor corner = picture.pixelColor(5, picture.height() - 5);
    // The mask lets 13 % through, so even white behind it comes to about 255 * 0.13 = 33, below
    // the limit of 50.
    QVERIFY2(corner.red() < 50 && corner.green() < 50 && corner.blue() < 50, qPrintable(corner.name()));
    saveScreenshot(&shell.window(), closable ? QStringLiteral("alert_closable") : QStringLiteral("alert_plain"));

    auto *close = alert->findChild<QPushButton *>(QStringLiteral("alertCloseButton"));
    // The close button must exist in the closable style and be missing from the plain one, so both
    // rows test something here.
    QCOMPARE(close != nullptr, closable);
    if (closable) {
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        // Closing with this button counts as no answer, unlike "确定", which returns true.
        QVERIFY(outcome->value.isUndefined());
    } else {
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, QJsonValue(true));
    }
}

// TestDialogs and NestingDialog declare Q_OBJECT in a .cpp file, so the generated .moc file has to
// be included after them or their meta-object code is missing.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
