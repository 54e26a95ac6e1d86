#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class EmptyStateView;
class QHBoxLayout;
class QTableWidget;

// The file browser of one website ("/site/web_detail"): the contents of the website's folder
// on its server, folder by folder as the back-end reports them, with a path bar back up, and
// the website's delete and package export.
class WebsiteFilesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsiteFilesPage)

public:
    // website: the Website record (id, title, domain, host_id, path).
    explicit WebsiteFilesPage(const QJsonObject &website, QWidget *parent = nullptr);
    ~WebsiteFilesPage() override;

    QString currentPath() const { return m_path; }
    const QJsonArray &files() const { return m_files; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The one way the screen changes folder: the path changes at once, the listing when the
    // back-end has answered.
    QCoro::Task<> loadFolder(QString path, bool refresh = false);
    QCoro::Task<> deleteWebsite();
    QCoro::Task<> exportPackage();
    void openRow(int row);
    void redraw();
    void rebuildPathBar();
    void fitColumns();

    QJsonObject m_website;
    QString m_root;
    QString m_path;
    QJsonArray m_files;

    QWidget *m_pathBar = nullptr;
    QHBoxLayout *m_pathLayout = nullptr;
    EmptyStateView *m_empty = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_header = nullptr;
    QList<QWidget *> m_headerCells;
};
