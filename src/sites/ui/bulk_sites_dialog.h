#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/forms/form_validator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class TextInput;

// "批量输入": the add-sites dialog's rows as text, one website a line (domains｜title｜group).
// It closes with the rows the text makes (possibly none), or with no result.
class BulkSitesDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BulkSitesDialog)

public:
    // text: the rows built back into lines; groups: the SiteGroup list the group names are
    // looked up in; host: the server the rows are for; packages: with a value, every new row
    // gets a package picked at random from it.
    BulkSitesDialog(const QString &text, const QJsonArray &groups, const QJsonObject &host,
                    const std::optional<QJsonArray> &packages, QWidget *parent = nullptr);

    TextInput *textInput() const { return m_text; }

private:
    void submit();

    QJsonArray m_groups;
    QJsonObject m_host;
    std::optional<QJsonArray> m_packages;
    QString m_bulkText;
    TextInput *m_text = nullptr;
    FormValidator m_validator;
};
