#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class PageFrame;
class TileGrid;

// "/setting/admin", "用户管理": a tile per user of admin.search; a tile opens the user in the
// user dialog, "添加用户" opens it on the screen's own add form (what a submit stored stays for
// the next add), "退出登陆" asks before signing out. The list is loaded when the screen opens
// and after every close of the dialog.
class AdminPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdminPage)

public:
    explicit AdminPage(QWidget *parent = nullptr);

    const QJsonArray &users() const { return m_users; }
    const QJsonObject &addForm() const { return m_addForm; }
    PageFrame *frame() const { return m_frame; }
    TileGrid *grid() const { return m_grid; }

    QCoro::Task<> editUser(int index);
    QCoro::Task<> addUser();
    QCoro::Task<> signOut();

private:
    QCoro::Task<> openScreen();
    // admin.search: on success the list is replaced; on failure the list stays and the reply's
    // msg is kept for the caller's error toast.
    QCoro::Task<bool> loadAdminList();
    QCoro::Task<> reloadAfterDialog();
    void redraw();

    QJsonArray m_users;
    QJsonObject m_addForm;
    QString m_loadMessage;
    PageFrame *m_frame = nullptr;
    TileGrid *m_grid = nullptr;
};
