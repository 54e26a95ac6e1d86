#pragma once

#include "base/backend_reply.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

class AlertDialog;
class HeaderSearch;
class LabelledCheckbox;
class NumberStepper;
class PagedTileGrid;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TextInput;
class TextLabel;

// "发布到网站": edits a publishing setup (PublishSetup) — the websites that receive the articles
// (site groups at the left, the websites of the chosen group or search in the middle, loaded
// page by page, with cards only for the websites in or near view), how they are spread over them, deduplication, translation, images, codes and
// the daily schedule — and closes with it once the user confirmed the task's name and the
// notice on AI content. The schedule and the confirmed setup are kept in the settings.
class PublishTaskDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PublishTaskDialog)

public:
    explicit PublishTaskDialog(DialogLauncher::PublishTaskOptions options = {}, QWidget *parent = nullptr);

    const QJsonObject &setup() const { return m_setup; }
    const QJsonArray &groups() const { return m_groups; }
    PagedTileGrid *siteGrid() const { return m_grid; }

private:
    // The websites' filter: a site group and a search text.
    struct SiteFilter
    {
        qint64 gid = 0;
        QString keyword;
    };

    QCoro::Task<> openingLoad();
    QCoro::Task<> loadGroups();
    void openingStepDone();
    QCoro::Task<BackendReply> fetchSites(int page);
    QCoro::Task<> reload(SiteFilter filter);
    void onSitesSettled(int page, bool ok);
    SiteFilter shownFilter() const;
    void chooseGroup(qint64 id);
    void search();
    void toggleSite(qint64 id);
    QCoro::Task<bool> changeAll(bool on);
    QCoro::Task<> toggleDeduplication();
    QCoro::Task<> toggleOption(QString key);
    void editTime(const QString &key, const QString &text);
    void editEvery(qint64 every);
    void editMax(const QString &text);
    bool checkSchedule();
    QCoro::Task<> submit();
    QCoro::Task<> confirmTask(QPointer<AlertDialog> alert);

    QWidget *makeSiteRow();
    void bindSiteRow(QWidget *row, int at);
    void showTicked(QWidget *row, bool ticked);
    QWidget *makeOptions();
    QJsonObject web() const;
    QJsonObject cron() const;
    void setCronValue(const QString &key, const QJsonValue &value);
    void redraw();
    void redrawGroups();
    void redrawSites();

    DialogLauncher::PublishTaskOptions m_options;
    QJsonObject m_setup;
    QJsonArray m_groups;
    int m_openingSteps = 0;
    // The filter a search or a group tap asked for, until its page 1 has been answered; the
    // setup's web keeps the filter of the rows shown.
    std::optional<SiteFilter> m_asked;
    // What the last website request carried, and of which generation of the list.
    SiteFilter m_sent;
    bool m_sentAsked = false;
    quint64 m_sentGeneration = 0;
    QVBoxLayout *m_groupColumn = nullptr;
    QList<QWidget *> m_groupRows;
    QStackedWidget *m_siteArea = nullptr;
    HeaderSearch *m_search = nullptr;
    LabelledCheckbox *m_all = nullptr;
    PagedTileGrid *m_grid = nullptr;
    QPushButton *m_oneSite = nullptr;
    QPushButton *m_allSites = nullptr;
    QPushButton *m_only = nullptr;
    QPushButton *m_trans = nullptr;
    QPushButton *m_image = nullptr;
    QPushButton *m_code = nullptr;
    LabelledCheckbox *m_open = nullptr;
    TextInput *m_start = nullptr;
    TextInput *m_end = nullptr;
    NumberStepper *m_every = nullptr;
    TextInput *m_max = nullptr;
    QList<TextLabel *> m_scheduleLabels;
    TextLabel *m_count = nullptr;
};
