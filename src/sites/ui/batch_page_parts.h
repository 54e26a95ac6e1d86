#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

// What the batch SQL and TDK screens share: the run button, the scrolled column in the frame,
// the question before a run and the end of a run on the websites screen's task tab.
namespace BatchPageParts {

// The header's "运行" button with its white run icon and tooltip.
QPushButton *runButton(const QString &toolTip);
// Fills page with its frame: title and run in the header, below them a column named columnName
// that scrolls up and down in a scroll area named scrollName. Answers the column's layout.
QVBoxLayout *framedColumn(QWidget *page, const QString &title, QPushButton *run, const QString &columnName,
                          const QString &scrollName);
// Asks "运行脚本" with message over page; true once the user confirms.
QCoro::Task<bool> confirmRun(QWidget *page, QString message);
// After a run: a fresh websites screen on its task tab with websitesArguments, replacing every
// screen, when page is still the screen shown.
void showTasks(QWidget *page, const QJsonObject &websitesArguments);

} // namespace BatchPageParts
