// The add-sites dialog opened through its launcher against the fake back-end: rows added,
// removed and given groups, the submit's domain checks and its existence check row by row,
// refused rows scrolled into view, the bulk input, packages per row, and the caller's rows list
// that the dialog edits in place.
#include "site_forms_fixture.h"
#include "tool_tip_text.h"

#include "sites/site_rows.h"
#include "sites/ui/add_sites_dialog.h"
#include "sites/ui/bulk_sites_dialog.h"
#include "sites/ui/site_row_editor.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace SiteForms;
using DialogLauncher::SiteRowList;

namespace {
// The id and name come back in many checks: as host_id and host_name in each new row, as host_id=7
// in the existence request, and as the server name in the install note.
const QJsonObject kHost{{"id", 7}, {"name", "203.0.113.10"}};
// The back-end's group list, in the order the group choice shows it. The bulk input finds a group
// by its name here, so 资讯站 on a line gives gid 2 and 博客站 gives gid 3.
const QJsonArray kGroups{QJsonObject{{"id", 1}, {"name", "默认分组"}}, QJsonObject{{"id", 2}, {"name", "资讯站"}},
                         QJsonObject{{"id", 3}, {"name", "博客站"}}};
// The ids 3 and 8 differ from the list positions, so a row holding a position instead of an id
// fails the checks.
const QJsonArray kPackages{QJsonObject{{"id", 3}, {"name", "企业官网"}}, QJsonObject{{"id", 8}, {"name", "个人博客"}}};

// Starts from the application's own newRow, so the row has the shape the dialog expects; insert
// then replaces the value of domain and title.
QJsonObject siteRow(const QString &domain, const QString &title = {}, qint64 gid = 1)
{
    QJsonObject row = SiteRows::newRow(kHost, gid, false);
    row.insert("domain", domain);
    row.insert("title", title);
    return row;
}

// Keeps the order and adds one entry per row. A row without a domain gives an empty string, so
// comparing the lists also compares the number of rows.
QStringList domainsOf(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value("domain").toString());
    return out;
}

// Gives 0 both for a row without app_pack and for a package whose id is 0. A test that must tell
// these apart compares the whole app_pack object instead.
qint64 packageIdOf(const QJsonValue &row)
{
    return row.toObject().value("app_pack").toObject().value("id").toInteger();
}
} // namespace

// Each test opens the dialog with open(), works it through row() and press(), and then reads
// either the dialog's live rows or the launcher's outcome in m_result. The outcome has two parts:
// done says the dialog has finished, and value holds the rows only after a submit. The fixture is
// rebuilt for every test function and every data row, so replies and recorded requests do not
// carry over.
class TestAddSitesDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAddedAndRemoved();
    void submit_data();
    void submit();
    void refusedRowScrolledIntoView();
    void callerRowsEditedInPlace();
    void bulkInput();
    void packagesPerRow();
    void closedWhileCheckHeld();

private:
    AddSitesDialog *open(SiteRowList rows = {}, const QJsonArray &groupIds = {});
    // Looks the editor up by position on each call, because removing a row or a bulk input changes
    // which row stands there. It is null past the last row, which the tests use to check the row
    // count.
    SiteRowEditor *row(int index) const { return m_dialog ? m_dialog->rowEditor(index) : nullptr; }
    // Finds the widget by object name and clicks its centre. The dialog must be open and the name
    // must exist in it, since click() uses the widget without a null check.
    void press(const char *name) const { click(child<QWidget>(m_dialog, QLatin1String(name))); }

    std::unique_ptr<SiteFormsFixture> m_ui;
    // A cancelled or closed dialog leaves value unset, while a submit without rows sets it to an
    // empty array. The tests rely on that difference.
    std::shared_ptr<Outcome<std::optional<QJsonArray>>> m_result;
    // Turns null by itself when the dialog is destroyed, so a test can wait for the destruction
    // instead of keeping a dangling pointer.
    QPointer<AddSitesDialog> m_dialog;
};

// The replies must be in place before a dialog opens, because it loads its groups, and its
// packages if any are asked for, while opening.
void TestAddSitesDialog::init()
{
    m_ui = std::make_unique<SiteFormsFixture>();
    QVERIFY(m_ui->ready());
    m_ui->fake().setReply("web.group.search", QJsonObject{{"group_list", kGroups}});
    m_ui->fake().setReply("app.group.pack.search", QJsonObject{{"app_pack_list", kPackages}});
    // For this request a failure is the good case: the server knows no such site, so the domain is
    // free and a submit goes through. Tests that want a refusal queue other replies.
    m_ui->fake().setReply("web.get", failure("网站不存在"));
}

void TestAddSitesDialog::cleanup()
{
    m_result.reset();
    m_ui.reset();
}

// Returns null unless the dialog shows, finishes loading and leaves no overlay behind, each within
// the default wait. A load that ends in a toast therefore cannot be opened this way;
// packagesPerRow does that case by hand. Close an earlier dialog first, as waitForDialog takes
// whichever dialog of the type is on top.
AddSitesDialog *TestAddSitesDialog::open(SiteRowList rows, const QJsonArray &groupIds)
{
    m_result = start(DialogLauncher::openAddSitesDialog(kHost, std::move(rows), groupIds));
    m_dialog = waitForDialog<AddSitesDialog>();
    if (!m_dialog || !QTest::qWaitFor([&] { return !m_dialog->isLoading(); }) ||
        !QTest::qWaitFor([] { return overlayContent() == OverlayContent::None; }))
        return nullptr;
    return m_dialog;
}

void TestAddSitesDialog::rowsAddedAndRemoved()
{
    QVERIFY(open());
    // One blank row, without a remove button and without a package choice.
    QCOMPARE(row(0)->label()->text(), QStringLiteral("网站1"));
    QVERIFY(row(0)->removeButton()->isHidden());
    // Without package group ids the dialog neither offers packages nor asks the back-end for them.
    QVERIFY(!row(0)->packageSelect());
    QVERIFY(m_ui->fake().requests("app.group.pack.search").isEmpty());
    QCOMPARE(row(0)->groupSelect()->labels(), (QStringList{"默认分组", "资讯站", "博客站"}));
    QCOMPARE(row(0)->groupSelect()->value(), QStringLiteral("1"));
    QCOMPARE(child<TextLabel>(m_dialog, "installNote")->text(), QStringLiteral("*将在服务器 203.0.113.10 上安装 1 个网站"));

    // The group chosen last goes into the next row; two rows bring remove buttons on both.
    typeInto(row(0)->domainInput(), "a.test");
    row(0)->groupSelect()->choose("3");
    // Choosing a group writes to the same row, and the domain typed just before must survive that.
    QCOMPARE(row(0)->domainInput()->text(), QStringLiteral("a.test"));
    press("addRowLink");
    QVERIFY(row(1));
    QCOMPARE(row(1)->label()->text(), QStringLiteral("网站2"));
    QCOMPARE(row(1)->groupSelect()->value(), QStringLiteral("3"));
    QVERIFY(!row(0)->removeButton()->isHidden());
    QVERIFY(!row(1)->removeButton()->isHidden());
    typeInto(row(1)->domainInput(), "b.test");
    typeInto(row(1)->titleInput(), "乙站");
    press("addRowLink");
    typeInto(row(2)->domainInput(), "c.test");
    QCOMPARE(child<TextLabel>(m_dialog, "installNote")->text(), QStringLiteral("*将在服务器 203.0.113.10 上安装 3 个网站"));

    // Removing the first row: every entry shows the row now at its position.
    click(row(0)->removeButton());
    QCOMPARE(domainsOf(*m_dialog->rows()), (QStringList{"b.test", "c.test"}));
    QCOMPARE(row(0)->label()->text(), QStringLiteral("网站1"));
    QCOMPARE(row(0)->domainInput()->text(), QStringLiteral("b.test"));
    QCOMPARE(row(0)->titleInput()->text(), QStringLiteral("乙站"));
    QCOMPARE(row(1)->domainInput()->text(), QStringLiteral("c.test"));
    // This position showed 乙站 before the removal. An empty title proves that the editor was
    // refilled completely and kept nothing of the earlier row.
    QCOMPARE(row(1)->titleInput()->text(), QString());
    QVERIFY(!row(2));
    // One row is left after this, so its remove button has to hide again.
    click(row(1)->removeButton());
    QVERIFY(row(0)->removeButton()->isHidden());
    // The whole object is compared, so an extra key would fail too. The gid 3 was inherited from
    // the first row's choice and stays although that row is gone; there is no app_pack, since the
    // dialog was opened without package groups.
    QCOMPARE(m_dialog->rows()->at(0).toObject(),
             (QJsonObject{{"domain", "b.test"}, {"title", "乙站"}, {"gid", 3}, {"host_id", 7}, {"host_name", "203.0.113.10"}}));
}

void TestAddSitesDialog::submit_data()
{
    QTest::addColumn<QStringList>("typed");     // one domain box per row
    QTest::addColumn<int>("existing");          // the row the server already has, or -1
    QTest::addColumn<QString>("toast");         // empty when the dialog closes with the rows
    QTest::addColumn<QStringList>("asked");     // the domains web.get was sent, in order
    QTest::addColumn<QStringList>("domains");   // the rows' domains afterwards

    // Shows two separate rules. "a.test，b.test " becomes "a.test;b.test" both in the row and in
    // the request, whereas "A.TEST" is only lowered for the request and stays as typed in the row.
    QTest::newRow("normalised, case kept in the rows")
        << QStringList{"a.test，b.test ", "A.TEST"} << -1 << ""
        << QStringList{"a.test;b.test", "a.test"} << QStringList{"a.test;b.test", "A.TEST"};
    QTest::newRow("wildcard after the main domain")
        << QStringList{"a.test;*.a.test"} << -1 << "" << QStringList{"a.test;*.a.test"}
        << QStringList{"a.test;*.a.test"};
    // The repeat check compares a row's domains as one ordered text, so a.test;b.test and
    // b.test;a.test count as different rows.
    QTest::newRow("same domains in another order")
        << QStringList{"a.test;b.test", "b.test;a.test"} << -1 << "" << QStringList{"a.test;b.test", "b.test;a.test"}
        << QStringList{"a.test;b.test", "b.test;a.test"};
    // Rows are checked from the top and rewritten on the way: the first already holds its
    // normalised text when the blank second one stops the submit. Nothing has been sent by then.
    QTest::newRow("empty second row: the first is normalised")
        << QStringList{" a.test，www.a.test", " "} << -1 << "请输入网站域名" << QStringList{}
        << QStringList{"a.test;www.a.test", " "};
    QTest::newRow("separators only") << QStringList{";；,"} << -1 << "请输入网站域名" << QStringList{}
                                     << QStringList{";；,"};
    // The toast counts rows from 1. The valid first row is not asked about either, because the
    // form of all rows is checked before the first existence request.
    QTest::newRow("bad form") << QStringList{"a.test", "b.test;-c.test"} << -1 << "网站2：域名 -c.test 格式不正确"
                              << QStringList{} << QStringList{"a.test", "b.test;-c.test"};
    // Only the first domain of a row is the main one. The same wildcard in second place passes, as
    // an earlier case shows.
    QTest::newRow("wildcard main domain")
        << QStringList{"*.a.test;a.test"} << -1 << "网站1：主域名不能为泛解析，请将*.a.test域名置后" << QStringList{}
        << QStringList{"*.a.test;a.test"};
    // The third row equals the first once letter case is ignored. The toast repeats it in the case
    // in which it was typed.
    QTest::newRow("repeat in other letter case")
        << QStringList{"a.test;b.test", "c.test", "A.Test;B.test"} << -1 << "域名「A.Test;B.test」重复输入。"
        << QStringList{} << QStringList{"a.test;b.test", "c.test", "A.Test;B.test"};
    // The request and the toast carry b.test in lower case while the row keeps B.test. The check
    // stops at the first site found, so c.test is never sent.
    QTest::newRow("second row exists: the third is not asked")
        << QStringList{"a.test", "B.test", "c.test"} << 1 << "域名「b.test」已存在，请不要重复绑定。"
        << QStringList{"a.test", "b.test"} << QStringList{"a.test", "B.test", "c.test"};
}

void TestAddSitesDialog::submit()
{
    QFETCH(QStringList, typed);
    QFETCH(int, existing);
    QFETCH(QString, toast);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, domains);

    // Queues one "not found" for each row before the existing one, then a found site. With
    // existing = 1 the first row gets the failure and the second gets site 5.
    if (existing >= 0) {
        QList<QByteArray> replies(existing, failure("网站不存在"));
        replies.append(json({{"code", 0}, {"msg", ""}, {"web", QJsonObject{{"id", 5}}}}));
        m_ui->fake().queueReplies("web.get", replies);
    }
    QVERIFY(open());
    // The dialog opens with one blank row, so the link is pressed only from the second entry on.
    for (int i = 0; i < typed.size(); ++i) {
        if (i > 0)
            press("addRowLink");
        typeInto(row(i)->domainInput(), typed.at(i));
    }
    press("submitButton");
    if (toast.isEmpty()) {
        QTRY_VERIFY(m_result->done);
        QVERIFY(m_result->value);
        QCOMPARE(domainsOf(*m_result->value), domains);
    } else {
        QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), toast);
        // A refusal leaves the dialog open and the launcher's outcome pending, so the rows are
        // read from the dialog itself.
        QVERIFY(!m_result->done);
        QCOMPARE(domainsOf(*m_dialog->rows()), domains);
        // The boxes show what the rows hold.
        for (int i = 0; i < domains.size(); ++i)
            QCOMPARE(row(i)->domainInput()->text(), domains.at(i));
    }
    // Compared before the contents, so a request too many or too few shows up as a plain count.
    QCOMPARE(m_ui->fake().requests("web.get").size(), asked.size());
    QStringList sent;
    for (const ReceivedRequest &request : m_ui->fake().requests("web.get")) {
        QCOMPARE(sentFields(request).mid(0, 3), (QStringList{"method=web.get", "web_id=0", "host_id=7"}));
        sent.append(request.form.text("domain"));
    }
    QCOMPARE(sent, asked);
}

void TestAddSitesDialog::refusedRowScrolledIntoView()
{
    // Six rows are more than the list can show at once, which the check on the bar's maximum
    // confirms. Without that nothing would need to scroll.
    auto rows = std::make_shared<QJsonArray>();
    for (int i = 0; i < 6; ++i)
        rows->append(siteRow(QStringLiteral("s%1.test").arg(i), QStringLiteral("站点%1").arg(i)));
    // Four free domains and then a found site: the rows at index 0 to 3 pass, and the one at index
    // 4, s4.test, is refused.
    QList<QByteArray> replies(4, failure("网站不存在"));
    replies.append(json({{"code", 0}, {"msg", ""}, {"web", QJsonObject{{"id", 5}}}}));
    m_ui->fake().queueReplies("web.get", replies);
    QVERIFY(open(rows));
    QScrollBar *bar = m_dialog->rowList()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);

    press("submitButton");
    QTRY_COMPARE(overlayText(), QStringLiteral("域名「s4.test」已存在，请不要重复绑定。"));
    // The refused row's top edge lies at 4 * rowHeight. The bar may be unable to go that far,
    // hence the limit to its maximum.
    QTRY_COMPARE(bar->value(), std::min(4 * SiteRowEditor::rowHeight, bar->maximum()));
    QVERIFY(row(4)->visibleRegion().boundingRect().height() > 0);
    shoot(&m_ui->window(), "add_sites_refused_row");
    tapToast();

    // A new row is brought into view at once.
    bar->setValue(0);
    const int before = bar->maximum();
    press("addRowLink");
    // Compared without waiting: the range must already have grown by exactly one row height, and
    // the bar must stand at the new end, when the click returns.
    QCOMPARE(bar->value(), before + SiteRowEditor::rowHeight);
    QCOMPARE(bar->value(), bar->maximum());

    // After a bulk input the list settles a little above its end.
    press("bulkInputLink");
    auto *bulk = waitForDialog<BulkSitesDialog>();
    QVERIFY(bulk);
    click(child<QPushButton>(bulk, "submitButton"));
    QTRY_COMPARE(m_dialog->rows()->size(), 6); // the new blank row had no domain
    // The list rests 80 below the maximum here, unlike after a single added row, where it rests at
    // the very end.
    QTRY_COMPARE(bar->value(), bar->maximum() - 80);
}

void TestAddSitesDialog::callerRowsEditedInPlace()
{
    // The list is shared with the dialog rather than copied, so this pointer sees the edits made
    // there.
    auto rows = std::make_shared<QJsonArray>(QJsonArray{siteRow("a.test", "甲站")});
    QVERIFY(open(rows));
    typeInto(row(0)->domainInput(), "edited.test");
    press("addRowLink");
    press("cancelButton");
    QTRY_VERIFY(m_result->done);
    // Cancelling returns no rows, yet it does not undo what was already written into the shared
    // list.
    QVERIFY(!m_result->value);
    // The caller's list holds the edits.
    QCOMPARE(domainsOf(*rows), (QStringList{"edited.test", ""}));
    QVERIFY(m_ui->fake().requests("web.get").isEmpty());

    // A bulk input switches the dialog to a new list: the caller's stays as it was.
    QVERIFY(open(rows));
    QCOMPARE(row(0)->domainInput()->text(), QStringLiteral("edited.test"));
    press("bulkInputLink");
    auto *bulk = waitForDialog<BulkSitesDialog>();
    QVERIFY(bulk);
    typeInto(bulk->textInput(), "x.test｜新站｜资讯站");
    click(child<QPushButton>(bulk, "submitButton"));
    QTRY_COMPARE(domainsOf(*m_dialog->rows()), (QStringList{"x.test"}));
    QCOMPARE(topDialog(), m_dialog.data());
    typeInto(row(0)->titleInput(), "改过");
    // The list still has both of its rows, and its title is still 甲站: the edit made after the bulk
    // input went only into the dialog's new list.
    QCOMPARE(domainsOf(*rows), (QStringList{"edited.test", ""}));
    QCOMPARE(rows->at(0).toObject().value("title"), QJsonValue("甲站"));
    press("submitButton");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(m_result->value->at(0).toObject().value("title"), QJsonValue("改过"));
    // The group name on the bulk line, 资讯站, was turned into its id.
    QCOMPARE(m_result->value->at(0).toObject().value("gid"), QJsonValue(2));
}

void TestAddSitesDialog::bulkInput()
{
    QVERIFY(open());
    typeInto(row(0)->domainInput(), "a.test;www.a.test");
    row(0)->groupSelect()->choose("2");
    press("addRowLink"); // no domain: left out of the text
    press("addRowLink");
    typeInto(row(2)->domainInput(), "b.test");
    typeInto(row(2)->titleInput(), "乙-副标题");

    // The rows built back into text; cancelling changes nothing.
    press("bulkInputLink");
    auto *bulk = waitForDialog<BulkSitesDialog>();
    QVERIFY(bulk);
    // The first row has no title, so its line carries the placeholder 网站标题. The blank second row
    // is left out, b.test has inherited the group chosen last, and each line ends with a line
    // break.
    QCOMPARE(bulk->textInput()->text(), QStringLiteral("a.test;www.a.test｜网站标题｜资讯站\nb.test｜乙-副标题｜资讯站\n"));
    click(child<QPushButton>(bulk, "cancelButton"));
    QTRY_COMPARE(topDialog(), m_dialog.data());
    QCOMPARE(m_dialog->rows()->size(), 3);

    // Blank text is refused in the bulk box.
    press("bulkInputLink");
    bulk = waitForDialog<BulkSitesDialog>();
    typeInto(bulk->textInput(), "   ");
    click(child<QPushButton>(bulk, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入内容"));
    QCOMPARE(topDialog(), bulk);
    tapToast();

    // Lines with titles, groups and blank lines replace every row.
    typeInto(bulk->textInput(), "\nC.test，www.c.test | 丙站 | 博客站\n\nd.test|网站标题\ne.test");
    shoot(&m_ui->window(), "add_sites_bulk_input");
    click(child<QPushButton>(bulk, "submitButton"));
    QTRY_COMPARE(domainsOf(*m_dialog->rows()), (QStringList{"c.test，www.c.test", "d.test", "e.test"}));
    QCOMPARE(row(0)->titleInput()->text(), QStringLiteral("丙站"));
    QCOMPARE(row(0)->groupSelect()->value(), QStringLiteral("3"));
    // The placeholder title is read back as no title, so building the text and submitting it again
    // does not invent one.
    QCOMPARE(row(1)->titleInput()->text(), QString());
    // A line without a group gets the first group, not group 2, which was chosen last in the
    // dialog.
    QCOMPARE(row(1)->groupSelect()->value(), QStringLiteral("1"));
    QCOMPARE(row(2)->label()->text(), QStringLiteral("网站3"));
    QVERIFY(!row(3));

    // Line breaks only: no rows, and the submit returns an empty list.
    press("bulkInputLink");
    bulk = waitForDialog<BulkSitesDialog>();
    // Line breaks alone are accepted and give no rows, unlike the spaces above, which are refused.
    typeInto(bulk->textInput(), "\n\n");
    click(child<QPushButton>(bulk, "submitButton"));
    QTRY_VERIFY(m_dialog->rows()->isEmpty());
    QVERIFY(!row(0));
    QCOMPARE(child<TextLabel>(m_dialog, "installNote")->text(), QStringLiteral("*将在服务器 203.0.113.10 上安装 0 个网站"));
    press("submitButton");
    QTRY_VERIFY(m_result->done);
    // An empty list inside the optional: the dialog was submitted, not cancelled.
    QCOMPARE(m_result->value, std::optional<QJsonArray>(QJsonArray()));
}

void TestAddSitesDialog::packagesPerRow()
{
    QVERIFY(open({}, QJsonArray{1, 2}));
    // Each group id goes out as a field of its own under the same name, in the order given.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("app.group.pack.search")),
             (QStringList{"method=app.group.pack.search", "g_ids=1", "g_ids=2"}));
    // The test does not fix which package a new row starts with; it only requires one from the
    // list.
    const QList<qint64> ids{3, 8};
    QVERIFY(ids.contains(packageIdOf(m_dialog->rows()->at(0))));
    QCOMPARE(row(0)->packageSelect()->labels(), (QStringList{"企业官网", "个人博客"}));
    QCOMPARE(row(0)->packageSelect()->value(), QString::number(packageIdOf(m_dialog->rows()->at(0))));
    press("addRowLink");
    QVERIFY(ids.contains(packageIdOf(m_dialog->rows()->at(1))));
    row(0)->packageSelect()->choose("8");
    // The row stores the whole package object, not just its id.
    QCOMPARE(m_dialog->rows()->at(0).toObject().value("app_pack").toObject(), kPackages.at(1).toObject());
    typeInto(row(0)->domainInput(), "a.test");
    typeInto(row(1)->domainInput(), "b.test");
    shoot(&m_ui->window(), "add_sites_packages");
    press("submitButton");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(packageIdOf(m_result->value->at(0)), 8);
    QVERIFY(ids.contains(packageIdOf(m_result->value->at(1))));

    // The chosen package's name is its choice's tool tip, shown as written.
    m_ui->fake().setReply("app.group.pack.search",
                          QJsonObject{{"app_pack_list", QJsonArray{QJsonObject{{"id", 9}, {"name", "<b>博客</b> &lt;"}}}}});
    QVERIFY(open({}, QJsonArray{1}));
    // Read as rich text, this name would come out as "博客 <". Getting it back unchanged proves that
    // the markup was shown literally. With a single package in the list, the row's choice is
    // certain.
    QCOMPARE(shownToolTip(row(0)->packageSelect()), QStringLiteral("<b>博客</b> &lt;"));
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);

    // The packages cannot be loaded: the info toast stays, the first row keeps {id: 0}.
    m_ui->fake().setReply("app.group.pack.search", failure("站包分组不存在"));
    // Started by hand because open() waits for the overlay to go, and here the toast is what the
    // test looks at.
    m_result = start(DialogLauncher::openAddSitesDialog(kHost, {}, QJsonArray{1}));
    m_dialog = waitForDialog<AddSitesDialog>();
    QVERIFY(m_dialog);
    QTRY_VERIFY(!m_dialog->isLoading());
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("站包分组不存在"));
    // The object is compared whole, as packageIdOf would also give 0 if app_pack were missing.
    QCOMPARE(m_dialog->rows()->at(0).toObject().value("app_pack").toObject(), (QJsonObject{{"id", 0}}));
    QVERIFY(row(0)->packageSelect()->labels().isEmpty());
}

// Order matters here: the reply is held before the submit, the dialog is destroyed while the
// request waits, and only then is the reply let go.
void TestAddSitesDialog::closedWhileCheckHeld()
{
    QVERIFY(open());
    typeInto(row(0)->domainInput(), "a.test");
    m_ui->fake().holdReplies("web.get");
    press("submitButton");
    QVERIFY(m_ui->fake().waitForHeld("web.get"));
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);
    QVERIFY(!m_result->value);
    // Waits for the destruction itself, not just the closing, so that the late reply finds no
    // dialog object.
    QTRY_VERIFY(!m_dialog);
    // The reply reaches a closed dialog.
    m_ui->fake().releaseHeld("web.get");
    QTRY_COMPARE(m_ui->fake().heldCount("web.get"), 0);
    // Gives work queued by the late reply several turns of the event loop, so that a wrong second
    // request would be counted below.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(m_ui->fake().requests("web.get").size(), 1);
}

QTEST_MAIN(TestAddSitesDialog)
#include "tst_add_sites_dialog.moc"
