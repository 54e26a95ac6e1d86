#pragma once

#include "sites/batch_target.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class LabelledCheckbox;
class QLabel;
class TextInput;
class TextLabel;

// The batch SQL screen ("/site/web_run_sql"): runs SQL on the databases of the websites chosen
// on the websites screen, either one script on every website ("统一") or one block per website
// starting with its domain ("分别"), typed, made by the back-end per website, or converted from
// a dropped Excel file. A run sends the script's pieces one after another and ends on the
// websites screen's task tab.
class BatchSqlPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchSqlPage)

public:
    // arguments: tap, gid, host_id, keyword, check_all, check_ids, uncheck_ids and arg (the
    // websites screen's own arguments).
    explicit BatchSqlPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~BatchSqlPage() override;

    QString script() const { return m_script; }
    bool allSame() const { return m_allSame; }
    QStringList domainList() const { return m_domains; }
    bool isDragging() const { return m_dragging; }

private:
    QCoro::Task<> loadSqlScript();
    void changeAllSame(bool allSame);
    QCoro::Task<> downloadSqlTemplate();
    QCoro::Task<> importSqlExcel(QStringList localPaths);
    QCoro::Task<> run();
    void setDragging(bool dragging);
    void redraw();

    BatchTarget m_target;
    QJsonObject m_websitesArguments;
    QString m_script;
    bool m_allSame = true;
    QStringList m_domains;
    bool m_dragging = false;

    QLabel *m_dropIcon = nullptr;
    TextLabel *m_dropText = nullptr;
    TextInput *m_scriptInput = nullptr;
    TextLabel *m_barText = nullptr;
    LabelledCheckbox *m_allSameBox = nullptr;
};
