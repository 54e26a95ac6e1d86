/*
 * Drives the install and AI-building screens through one server's steps: open the page, tick a
 * server, answer its add-sites dialog, confirm and save the account. The constructor puts its own
 * add-sites factory into the launcher, which records the arguments in sitesCalls and hands back a
 * plain dialog. tick() and tapTile() find that dialog by its object name, finish it with the
 * test's rows and wait until the page's row map shows them. Script the servers before
 * openInstall(), which waits for the page to finish loading; adds() then reads back what the fake
 * received.
 */
#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include "base/settings_store.h"
#include "building/ui/install_confirm_dialog.h"
#include "building/ui/install_page.h"
#include "building/ui/server_tile.h"
#include "common/lists/tile_grid.h"

#include <QCheckBox>
#include <QJsonDocument>

// The real main window over a fake back-end for the install and AI-building screens. The
// add-sites dialog is a bare test dialog that the test closes with the rows it wants; the
// servers are scripted with servers().
class InstallFixture
{
public:
    // What the add-sites dialog was opened with.
    struct SitesCall
    {
        QJsonObject host;
        // A null row list from the caller is recorded as an empty array, so the two cases look
        // alike here.
        QJsonArray rows;
        QJsonArray groupIds;
    };

    InstallFixture()
    {
        // The lambda keeps this, so no add-sites dialog may be opened through it once the fixture
        // is gone.
        DialogLauncher::factories().addSitesDialog = [this](const QJsonObject &host,
                                                           const DialogLauncher::SiteRowList &rows,
                                                           const QJsonArray &groupIds) -> DialogLayer * {
            sitesCalls.append({host, rows ? *rows : QJsonArray(), groupIds});
            auto *dialog = new DialogLayer;
            dialog->setObjectName(QStringLiteral("testAddSitesDialog"));
            dialog->setFixedSize(200, 100);
            return dialog;
        };
        fake().setReply("ad.search", QJsonObject{{"ad_list", QJsonArray()}});
        fake().setReply("app.pack.path.get", QJsonObject{{"pack_path", "C:\\packs\\site.vsx.gz"}});
        // The back-office account remembered, so that "保存" goes through without typing.
        settings().setString("web_install_config",
                             QString::fromUtf8(QJsonDocument(QJsonObject{{"a_user", "admin"},
                                                                         {"a_pwd", "Strong-Pass9"},
                                                                         {"a_email", "a@b.cn"},
                                                                         {"a_cache", true}})
                                                   .toJson(QJsonDocument::Compact)));
    }

    bool ready() { return m_ui.ready(); }
    MainWindow &window() { return m_ui.window(); }
    FakeBackend &fake() { return m_ui.fake(); }
    static SettingsStore &settings() { return *globals().settings; }

    static QJsonObject server(qint64 id, const QString &name = {})
    {
        const QString address = name.isEmpty() ? QStringLiteral("10.0.0.%1").arg(id) : name;
        return QJsonObject{{"id", id},    {"name", address}, {"port", 22}, {"alias", QString()},
                           {"cpu", 2},    {"mem", 4},        {"user", "root"}};
    }
    // Replaces the reply to host.search, so a second call drops the first list instead of adding
    // to it.
    void servers(const QList<qint64> &ids)
    {
        QJsonArray list;
        for (const qint64 id : ids)
            list.append(server(id));
        fake().setReply("host.search", QJsonObject{{"host_list", list}});
    }

    // The host_name matches server() only while that server was made without a name of its own.
    static QJsonObject row(qint64 hostId, const QString &domain, const QString &title = {})
    {
        return QJsonObject{{"domain", domain},
                           {"title", title},
                           {"gid", 1},
                           {"host_id", hostId},
                           {"host_name", QStringLiteral("10.0.0.%1").arg(hostId)}};
    }

    // Gives null on a timeout. Loaded alone is not enough: a busy overlay still up would take the
    // clicks that follow, so the wait covers both.
    InstallPage *openInstall(const QJsonObject &package)
    {
        openRoute("/install", package);
        InstallPage *page = nullptr;
        if (!QTest::qWaitFor([&] {
                page = qobject_cast<InstallPage *>(currentScreen());
                return page && page->isLoaded() && overlayContent() != OverlayContent::Busy;
            }))
            return nullptr;
        return page;
    }

    // Considers visible tiles only, so a server whose tile is hidden gives null just like an
    // unknown id.
    static QCheckBox *tickBox(InstallPage *page, qint64 hostId)
    {
        for (ServerTile *tile : page->findChildren<ServerTile *>()) {
            if (tile->hostId() == hostId && tile->isVisible())
                return tile->box();
        }
        return nullptr;
    }

    // Ticks a server and closes its add-sites dialog with rows (none: closed without result).
    bool tick(InstallPage *page, qint64 hostId, const std::optional<QJsonArray> &rows)
    {
        QCheckBox *box = tickBox(page, hostId);
        if (!box)
            return false;
        box->click();
        DialogLayer *dialog = waitForDialog<DialogLayer>("testAddSitesDialog");
        if (!dialog)
            return false;
        // Undefined stands for a dialog closed without a result. An empty array is a result too:
        // the server was answered with no rows.
        dialog->finish(rows ? QJsonValue(*rows) : QJsonValue(QJsonValue::Undefined));
        if (!QTest::qWaitFor([] { return openDialogCount() == 0; }))
            return false;
        // The screen takes the result when its wait resumes from the event loop.
        const QString key = QString::number(hostId);
        // For rows that are not empty the server must also be ticked; for an empty array the wait
        // asks only that the map has an entry for the server and that it is empty.
        if (rows)
            return QTest::qWaitFor([&] {
                return page->rows().contains(key) && page->rows().rows(key) == *rows &&
                       (rows->isEmpty() || page->ticked().contains(hostId));
            });
        // Without a result nothing on the page changes that could be waited for, so a few rounds
        // of the event loop let it resume.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return true;
    }

    // Taps a server's tile away from its box and closes the add-sites dialog with rows.
    bool tapTile(InstallPage *page, qint64 hostId, const QJsonArray &rows)
    {
        ServerTile *tile = nullptr;
        for (ServerTile *each : page->findChildren<ServerTile *>()) {
            if (each->hostId() == hostId && each->isVisible())
                tile = each;
        }
        if (!tile)
            return false;
        // Eight pixels in from the bottom right corner: on a tile of 200 x 60 that is the point
        // (192, 52).
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 8, tile->height() - 8));
        DialogLayer *dialog = waitForDialog<DialogLayer>("testAddSitesDialog");
        if (!dialog)
            return false;
        dialog->finish(rows);
        const QString key = QString::number(hostId);
        return QTest::qWaitFor([&] { return openDialogCount() == 0 && page->rows().rows(key) == rows; });
    }

    // Presses "安装", confirms the options dialog and saves the back-office account.
    bool install(InstallPage *page)
    {
        // Clears a toast left by an earlier step before the button is pressed.
        tapAwayToast();
        click(child<QPushButton>(page, "installButton"));
        auto *confirm = waitForDialog<InstallConfirmDialog>();
        if (!confirm)
            return false;
        click(child<QPushButton>(confirm, "confirmInstallButton"));
        auto *account = waitForDialog<AlertDialog>("confirmDialog");
        if (!account)
            return false;
        click(child<QPushButton>(account, "confirmButton"));
        // True means that the dialogs are closed, not that the sites were created; the requests
        // themselves are checked through adds().
        return QTest::qWaitFor([] { return openDialogCount() == 0; });
    }

    // The web.add requests as "host|domain|app_base|app_pack|title|image|ssl_auto".
    QStringList adds()
    {
        // In order of arrival. Empty fields keep their place between the bars:
        // "1|s1-1.com|AiBuild|11|||-2" has neither title nor image.
        QStringList out;
        for (const ReceivedRequest &request : m_ui.fake().requests("web.add")) {
            const FormData &form = request.form;
            out.append(QStringList{form.text("host_id"), form.text("domain"), form.text("app_base"),
                                   form.text("app_pack"), form.text("title"), form.text("image"),
                                   form.text("ssl_auto")}
                           .join(u'|'));
        }
        return out;
    }

    // Declared before m_ui and so destroyed after it: the list that the factory appends to still
    // exists while the window is taken down.
    QList<SitesCall> sitesCalls;

private:
    ServersUiFixture m_ui;
};
