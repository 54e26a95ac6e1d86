// The edit-site dialog opened through its launcher against the fake back-end: the website and
// the groups loaded into the form, the domain and title checks (no row number, no repeat or
// existence check), the exact fields web.edit is sent with, a refused save, failed loads and
// a close while the save is held.
#include "site_forms_fixture.h"

#include "sites/ui/edit_site_dialog.h"

using namespace SiteForms;

namespace {
const QJsonArray kGroups{QJsonObject{{"id", 1}, {"name", "默认分组"}}, QJsonObject{{"id", 2}, {"name", "资讯站"}},
                         QJsonObject{{"id", 3}, {"name", "博客站"}}};
// The gid 2 picks "资讯站" from the groups above. The title has a hyphen in it to show that the
// dialog keeps the text as one value.
const QJsonObject kWebsite{{"id", 42}, {"domain", QJsonArray{"a.test", "b.test"}}, {"title", "旧标题-副标题"},
                           {"gid", 2}, {"host_id", 7}};

QJsonObject saved(const QString &domain, const QString &title, qint64 gid)
{
    QJsonObject web = kWebsite;
    web.insert("domain", QJsonArray::fromStringList(domain.split(u';')));
    web.insert("title", title);
    web.insert("gid", gid);
    return web;
}
} // namespace

class TestEditSiteDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsAndSaves();
    void save_data();
    void save();
    void refusedSaveKeepsValues();
    void failedLoads_data();
    void failedLoads();
    void closedWhileSaveHeld();

private:
    EditSiteDialog *open();
    // These helpers search m_dialog by object name on each call, so they are of use only after
    // open() has succeeded.
    TextInput *input(const char *name) const { return child<TextInput>(m_dialog, QLatin1String(name)); }
    DropdownSelect *groups() const { return child<DropdownSelect>(m_dialog, "groupSelect"); }
    void press(const char *name) const { click(child<QWidget>(m_dialog, QLatin1String(name))); }

    std::unique_ptr<SiteFormsFixture> m_ui;
    // "done" tells that the launcher's call has ended. An empty value then means the dialog was
    // cancelled or closed without a save.
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> m_result;
    QPointer<EditSiteDialog> m_dialog;
};

void TestEditSiteDialog::init()
{
    m_ui = std::make_unique<SiteFormsFixture>();
    QVERIFY(m_ui->ready());
    // Default answers for both loads. A test that needs another one sets it for the same method
    // before it calls open().
    m_ui->fake().setReply("web.group.search", QJsonObject{{"group_list", kGroups}});
    m_ui->fake().setReply("web.get", QJsonObject{{"web", kWebsite}});
}

void TestEditSiteDialog::cleanup()
{
    m_result.reset();
    m_ui.reset();
}

// Starts the launcher for website 42, waits for its dialog and then for loading to end. Loading
// also ends when a load fails, so a returned dialog does not mean that the form was filled.
EditSiteDialog *TestEditSiteDialog::open()
{
    m_result = start(DialogLauncher::openEditSiteDialog(42));
    m_dialog = waitForDialog<EditSiteDialog>();
    if (!m_dialog || !QTest::qWaitFor([&] { return !m_dialog->isLoading(); }))
        return nullptr;
    return m_dialog;
}

void TestEditSiteDialog::loadsAndSaves()
{
    QVERIFY(open());
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // The website is asked for by its id alone: host_id goes out as 0 and the domain is empty.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.get")),
             (QStringList{"method=web.get", "web_id=42", "host_id=0", "domain="}));
    QCOMPARE(child<TextLabel>(m_dialog, "dialogTitle")->text(), QStringLiteral("编辑网站"));
    QCOMPARE(input("domainInput")->text(), QStringLiteral("a.test;b.test"));
    QCOMPARE(input("titleInput")->text(), QStringLiteral("旧标题-副标题"));
    QCOMPARE(groups()->labels(), (QStringList{"默认分组", "资讯站", "博客站"}));
    // The list's value is the group's id as text, not its label; choose("3") below works the same
    // way.
    QCOMPARE(groups()->value(), QStringLiteral("2"));

    // Typed text stays when a group is chosen.
    typeInto(input("domainInput"), "c.test，www.c.test");
    typeInto(input("titleInput"), " 新标题-副标题 ");
    groups()->choose("3");
    QCOMPARE(input("domainInput")->text(), QStringLiteral("c.test，www.c.test"));
    QCOMPARE(input("titleInput")->text(), QStringLiteral(" 新标题-副标题 "));
    shoot(&m_ui->window(), "edit_site_dialog");

    // What was typed is tidied before sending: the full-width comma turns into ";" and the blanks
    // around the title go. The boxes themselves keep the text as typed, as checked above.
    const QJsonObject web = saved("c.test;www.c.test", "新标题-副标题", 3);
    m_ui->fake().setReply("web.edit", QJsonObject{{"web", web}});
    press("submitButton");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.edit")),
             (QStringList{"method=web.edit", "web_id=42", "title=新标题-副标题", "domain=c.test;www.c.test", "gid=3"}));
    // The launcher hands back the website as the save reply gave it, with fields such as host_id
    // that the request does not contain.
    QCOMPARE(m_result->value, std::optional<QJsonObject>(web));
    QCOMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(m_ui->fake().requests("web.get").size() == 1); // no existence check

    // Cancelling returns nothing and sends nothing.
    QVERIFY(open());
    press("cancelButton");
    QTRY_VERIFY(m_result->done);
    QVERIFY(!m_result->value);
    // The one request is the save from the first half; the cancelled dialog added none.
    QCOMPARE(m_ui->fake().requests("web.edit").size(), 1);
}

// A row with an empty refusal must be sent, and "sent" is compared with the domain field. In the
// other rows "sent" is not read.
void TestEditSiteDialog::save_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("refusal"); // the toast; empty when sent
    QTest::addColumn<QString>("sent");    // the domain sent

    QTest::newRow("wildcard after the main domain, case kept") << "A.test;*.A.test"
                                                               << "标题" << ""
                                                               << "A.test;*.A.test";
    // A Chinese label in front of a Latin ending is refused, and the message names the domain
    // without the blanks typed around it. The next row shows that a Chinese ending passes.
    QTest::newRow("Chinese label refused") << " 例子.test ; a.中国；"
                                                                          << "标题" << "域名 例子.test 格式不正确"
                                                                          << "";
    // The full-width "；" separates like ";", and the one at the end leaves no empty domain behind.
    QTest::newRow("Chinese last label") << "a.中国 ; b.test；"
                                        << "标题" << ""
                                        << "a.中国;b.test";
    QTest::newRow("empty domain") << ""
                                  << "标题"
                                  << "请输入网站域名"
                                  << "";
    // Blanks and separators alone come down to no domain at all, so the message is the one for an
    // empty box.
    QTest::newRow("separators only") << " ; ，"
                                     << "标题"
                                     << "请输入网站域名"
                                     << "";
    QTest::newRow("bad form, no row number") << "a.test;a-.test"
                                             << "标题"
                                             << "域名 a-.test 格式不正确"
                                             << "";
    // The first domain is the main one and may not be a wildcard. The same kind of name in second
    // place passes in the first row.
    QTest::newRow("wildcard main domain") << "*.a.test;a.test"
                                          << "标题"
                                          << "主域名不能为泛解析，请将*.a.test域名置后"
                                          << "";
    QTest::newRow("title of blanks") << "a.test"
                                     << "   "
                                     << "请输入网站标题"
                                     << "";
    // Both boxes are wrong here, and the single message shown has to be the domain's.
    QTest::newRow("domain checked first") << "-a.test"
                                          << ""
                                          << "域名 -a.test 格式不正确"
                                          << "";
}

void TestEditSiteDialog::save()
{
    QFETCH(QString, domain);
    QFETCH(QString, title);
    QFETCH(QString, refusal);
    QFETCH(QString, sent);

    QVERIFY(open());
    typeInto(input("domainInput"), domain);
    typeInto(input("titleInput"), title);
    // Set for the refused rows too: if one were sent by mistake the save would succeed, and the
    // checks on the request and on "done" would catch it.
    m_ui->fake().setReply("web.edit", QJsonObject{{"web", kWebsite}});
    press("submitButton");
    if (refusal.isEmpty()) {
        QTRY_VERIFY(m_result->done);
        QCOMPARE(m_ui->fake().lastRequest("web.edit").form.text("domain"), sent);
        return;
    }
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), refusal);
    QVERIFY(m_ui->fake().requests("web.edit").isEmpty());
    // A refused form leaves the dialog open and the caller still waiting.
    QVERIFY(!m_result->done);
    if (QByteArray(QTest::currentDataTag()) == "bad form, no row number")
        shoot(&m_ui->window(), "edit_site_refused_domain");
}

void TestEditSiteDialog::refusedSaveKeepsValues()
{
    QVERIFY(open());
    // Only the domain is typed, so the title and group sent later must be the loaded ones.
    typeInto(input("domainInput"), "taken.test");
    m_ui->fake().setReply("web.edit", failure("域名已被其他网站使用"));
    press("submitButton");
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("域名已被其他网站使用"));
    QVERIFY(!m_result->done);
    QCOMPARE(input("domainInput")->text(), QStringLiteral("taken.test"));
    QCOMPARE(input("titleInput")->text(), QStringLiteral("旧标题-副标题"));
    shoot(&m_ui->window(), "edit_site_refused");
    // The toast is put away before the second submit.
    tapToast();

    // The next try goes out with the same values.
    m_ui->fake().setReply("web.edit", QJsonObject{{"web", kWebsite}});
    press("submitButton");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.edit")),
             (QStringList{"method=web.edit", "web_id=42", "title=旧标题-副标题", "domain=taken.test", "gid=2"}));
}

// The two loads do not depend on each other: when one fails, the other still fills its part of the
// form.
void TestEditSiteDialog::failedLoads_data()
{
    QTest::addColumn<QString>("failing"); // the method that fails
    QTest::addColumn<QString>("domain");  // the box afterwards
    QTest::addColumn<QStringList>("groupLabels");

    QTest::newRow("website") << "web.get"
                             << "" << QStringList{"默认分组", "资讯站", "博客站"};
    QTest::newRow("groups") << "web.group.search"
                            << "a.test;b.test" << QStringList{};
}

void TestEditSiteDialog::failedLoads()
{
    QFETCH(QString, failing);
    QFETCH(QString, domain);
    QFETCH(QStringList, groupLabels);

    m_ui->fake().setReply(failing, failure("加载失败"));
    // Has to succeed even though a load fails, because open() waits only for loading to end.
    QVERIFY(open());
    // The failure toast stays until tapped.
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("加载失败"));
    QCOMPARE(input("domainInput")->text(), domain);
    QCOMPARE(groups()->labels(), groupLabels);
    tapToast();
    if (failing == u"web.get") {
        // Group 0 is none of the loaded groups: the hint shows and the list holds no value.
        QCOMPARE(groups()->value(), QString());
        // An index of -1 is Qt's "nothing selected", which rules out a first group being shown as
        // if it had been chosen.
        QCOMPARE(groups()->comboBox()->currentIndex(), -1);
        // A submit then needs typed values.
        press("submitButton");
        // The domain box is still empty after the failed load, so the submit stops at the domain
        // check.
        QTRY_COMPARE(overlayText(), QStringLiteral("请输入网站域名"));
    }
}

void TestEditSiteDialog::closedWhileSaveHeld()
{
    QVERIFY(open());
    m_ui->fake().holdReplies("web.edit");
    press("submitButton");
    // Makes sure the save has reached the back-end before the dialogs close; otherwise the test
    // might close before anything was sent.
    QVERIFY(m_ui->fake().waitForHeld("web.edit"));
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);
    // Closing ends the call without a value although the save is still on its way.
    QVERIFY(!m_result->value);
    // The dialog must be deleted before the reply is released, since a reply with no dialog left
    // is the case under test.
    QTRY_VERIFY(!m_dialog);
    m_ui->fake().releaseHeld("web.edit");
    QTRY_COMPARE(m_ui->fake().heldCount("web.edit"), 0);
    // A held count of 0 says only that the reply has left the fake. These rounds of the event loop
    // let it arrive, so that a handler touching the deleted dialog would fail inside this test.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QTEST_MAIN(TestEditSiteDialog)
#include "tst_edit_site_dialog.moc"
