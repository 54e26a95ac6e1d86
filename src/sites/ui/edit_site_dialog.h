#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class DropdownSelect;
class QPushButton;
class TextInput;

// "编辑网站": the domains, title and group of one website, loaded from the back-end and saved
// with web.edit. It closes with the website the back-end saved (the reply's web), or with no
// result. The domains are checked as the add-sites dialog checks them, without the row number,
// the repeat check or the question whether they exist; letters keep their case.
class EditSiteDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditSiteDialog)

public:
    explicit EditSiteDialog(qint64 websiteId, QWidget *parent = nullptr);

    qint64 websiteId() const { return m_id; }
    const QJsonObject &form() const { return m_form; }
    const QJsonArray &groups() const { return m_groups; }
    bool isLoading() const { return m_pendingLoads > 0; }

private:
    QCoro::Task<> loadGroups();
    QCoro::Task<> loadWebsite();
    void loadFinished();
    QCoro::Task<> save();
    void chooseGroup(const QString &value);

    const qint64 m_id;
    QJsonObject m_form;
    QJsonArray m_groups;
    int m_pendingLoads = 0;

    TextInput *m_domain = nullptr;
    TextInput *m_title = nullptr;
    DropdownSelect *m_group = nullptr;
    QPushButton *m_submit = nullptr;
    FormValidator m_validator;
};
