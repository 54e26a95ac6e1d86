#pragma once

#include "sites/batch_target.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class TextInput;
class TextLabel;

// The batch TDK screen ("/site/web_run_tdk"): the title, subtitle, keywords and description of
// the websites chosen on the websites screen, one line per website as
// domain||title||subtitle||keywords||description. A run checks every line before anything is
// sent, sends them in batches of 100 and ends on the websites screen's task tab.
class BatchTdkPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchTdkPage)

public:
    // arguments: as the batch SQL screen's.
    explicit BatchTdkPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~BatchTdkPage() override;

    QString tdkText() const { return m_tdk; }
    qsizetype websiteCount() const { return m_websiteCount; }

private:
    QCoro::Task<> loadTdkLines();
    QCoro::Task<> run();
    void redraw();

    BatchTarget m_target;
    QJsonObject m_websitesArguments;
    QString m_tdk;
    qsizetype m_websiteCount = 0;

    TextInput *m_tdkInput = nullptr;
    TextLabel *m_barText = nullptr;
};
