// The add-sites and edit-site dialogs against the stand-in back-end: a domain a website of the
// server already holds is refused whatever its letter case, new ones pass; an edit is saved and
// shows when the website is loaded again.
#include "site_forms_fixture.h"

#include "sites/site_requests.h"
#include "sites/site_rows.h"
#include "sites/ui/add_sites_dialog.h"
#include "sites/ui/edit_site_dialog.h"
#include "sites/ui/site_row_editor.h"
#include "support/standin_window_fixture.h"

using namespace SiteForms;

namespace {
// Runs an event loop until the task has finished and hands back its result. The tests can stay
// ordinary functions this way, which they must, because QVERIFY and QCOMPARE leave with a plain
// return that a coroutine does not allow.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace

class TestSiteFormsStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void existingDomainRefused();
    void editSaved();

private:
    // The newest website of the demo set.
    QJsonObject firstWebsite() const;

    // Built in init() and dropped in cleanup(), which Qt Test calls around each test function, so
    // no two tests share a fixture object.
    std::unique_ptr<StandinWindowFixture> m_standin;
};

void TestSiteFormsStandin::init()
{
    m_standin = std::make_unique<StandinWindowFixture>();
    QVERIFY(m_standin->start());
}

void TestSiteFormsStandin::cleanup()
{
    m_standin.reset();
}

QJsonObject TestSiteFormsStandin::firstWebsite() const
{
    // An empty list does not crash here: at(0) then gives an undefined value and toObject() an
    // empty object. The tests notice it by the missing domain or by a dialog that does not match.
    return wait(searchWebsites(1)).records("web_list").at(0).toObject();
}

void TestSiteFormsStandin::existingDomainRefused()
{
    const QJsonObject site = firstWebsite();
    const QString held = site.value("domain").toArray().at(0).toString();
    QVERIFY(!held.isEmpty());
    // The dialog is opened for the very server that holds the domain, taken from the website's own
    // row, so the duplicate is one on the same server.
    const QJsonObject host{{"id", site.value("host_id")}, {"name", site.value("host_name")}};

    // The dialog stays open while the test drives it; its end is read later from the outcome's
    // done and value.
    auto outcome = start(DialogLauncher::openAddSitesDialog(host, {}, QJsonArray{1, 2}));
    auto *dialog = waitForDialog<AddSitesDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    QVERIFY(!dialog->packages().isEmpty());
    typeInto(dialog->rowEditor(0)->domainInput(), "fresh-one.test，www.fresh-one.test");
    click(child<QWidget>(dialog, "addRowLink"));
    typeInto(dialog->rowEditor(1)->domainInput(), held.toUpper());
    click(child<QWidget>(dialog, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("域名「") + held.toLower() + QStringLiteral("」已存在，请不要重复绑定。"));
    tapToast();

    // Only the second row is typed again. The refusal left the dialog and its first row as they
    // were, so the result must hold two rows.
    typeInto(dialog->rowEditor(1)->domainInput(), "fresh-two.test");
    click(child<QWidget>(dialog, "submitButton"));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->value);
    QCOMPARE(outcome->value->size(), 2);
    QCOMPARE(outcome->value->at(0).toObject().value("domain"), QJsonValue("fresh-one.test;www.fresh-one.test"));
    for (const QJsonValue &row : *outcome->value)
        QVERIFY(row.toObject().value("app_pack").toObject().value("id").toInteger() > 0);
}

void TestSiteFormsStandin::editSaved()
{
    const QJsonObject site = firstWebsite();
    const qint64 id = site.value("id").toInteger();
    auto outcome = start(DialogLauncher::openEditSiteDialog(id));
    auto *dialog = waitForDialog<EditSiteDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    QStringList domains;
    for (const QJsonValue &domain : site.value("domain").toArray())
        domains.append(domain.toString());
    auto *domainBox = child<TextInput>(dialog, "domainInput");
    QCOMPARE(domainBox->text(), domains.join(u';'));
    QCOMPARE(child<TextInput>(dialog, "titleInput")->text(), site.value("title").toString());

    typeInto(domainBox, "renamed.test，www.renamed.test");
    typeInto(child<TextInput>(dialog, "titleInput"), "改名-副标题");
    child<DropdownSelect>(dialog, "groupSelect")->choose("2");
    click(child<QWidget>(dialog, "submitButton"));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->value);
    QCOMPARE(outcome->value->value("title"), QJsonValue("改名-副标题"));

    // Asked from the back-end afresh, since the dialog's own result would not prove that the edit
    // was kept. The group chosen as the text "2" must come back as the number 2.
    const QJsonObject reloaded = wait(getWebsite({.web_id = id})).object("web");
    QCOMPARE(reloaded.value("domain").toArray(), (QJsonArray{"renamed.test", "www.renamed.test"}));
    QCOMPARE(reloaded.value("gid"), QJsonValue(2));
}

QTEST_MAIN(TestSiteFormsStandin)
#include "tst_site_forms_standin.moc"
