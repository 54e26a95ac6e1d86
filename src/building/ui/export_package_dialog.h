#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QUrl>

class PreviewDropArea;
class TextInput;

// "生成站包": exports one website as a site package (web.export) with a name, a 4:3 preview
// picture dropped from the desktop (400 x 300 up to 800 x 600), a version (by default the
// current time as yy.MM.dd.HHmm), a description and the developer's name and site, which are
// remembered for the next export whenever the checks run. Closes with true after an accepted
// export, with nothing otherwise. "查看已生成站包" closes it and opens the local packages of the
// home screen.
class ExportPackageDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportPackageDialog)

public:
    explicit ExportPackageDialog(qint64 websiteId, QWidget *parent = nullptr);

    // The export form: web_id, name, version, desc, image_path, dep_name, dep_site.
    const QJsonObject &form() const { return m_form; }
    // The Base64 text of the accepted picture, empty before one.
    const QString &preview() const { return m_preview; }

private:
    QCoro::Task<> dropPreviewImage(QList<QUrl> urls);
    QCoro::Task<> submitExport();
    void showGeneratedPackages();

    QJsonObject m_form;
    QString m_preview;
    TextInput *m_name = nullptr;
    TextInput *m_version = nullptr;
    TextInput *m_desc = nullptr;
    TextInput *m_depName = nullptr;
    TextInput *m_depSite = nullptr;
    PreviewDropArea *m_picture = nullptr;
};
