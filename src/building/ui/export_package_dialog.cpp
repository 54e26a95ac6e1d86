/*
 * Collects the data of one site package in m_form and sends it to the back-end. Each text input
 * writes to the form from its own check, so a text gets there only once that check has accepted
 * it, and submitExport runs the five checks before it sends anything. The picture takes another
 * way: dropPreviewImage has the file read and measured, then stores its path in the form and its
 * Base64 text in m_preview. Both requests suspend their coroutine, so the code after them first
 * tests that the dialog still exists.
 */
#include "building/ui/export_package_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "base/settings_store.h"
#include "building/package_requests.h"
#include "building/package_rules.h"
#include "common/dialogs/dialog_parts.h"
#include "building/ui/preview_drop_area.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 430;
constexpr int kContentHeight = 450;
constexpr int kLabelWidth = 60;
const QString kDepNameKey = QStringLiteral("web_export_dep_name");
const QString kDepSiteKey = QStringLiteral("web_export_dep_site");

// Gives an empty text both without a settings store and for a key that has no saved value, so the
// field simply starts blank.
QString remembered(const QString &key)
{
    return globals().settings ? globals().settings->getString(key).value_or(QString()) : QString();
}

// Without a settings store nothing is saved, and the value serves the current form only.
void remember(const QString &key, const QString &value)
{
    if (globals().settings)
        globals().settings->setString(key, value);
}

// The fixed label width makes the fields of different rows line up. Tall fields pass Qt::AlignTop
// so that the label stays beside their upper edge instead of their middle.
QWidget *fieldRow(const QString &label, QWidget *field, Qt::Alignment labelAlignment = Qt::AlignVCenter)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(DialogParts::fieldLabel(label, kLabelWidth), 0, labelAlignment);
    layout->addWidget(field, 1);
    return row;
}
} // namespace

// The form is filled before the inputs exist because they take their initial texts from it.
ExportPackageDialog::ExportPackageDialog(qint64 websiteId, QWidget *parent)
    : DialogLayer(parent), m_form{{QStringLiteral("web_id"), websiteId},
                                  {QStringLiteral("name"), QString()},
                                  {QStringLiteral("version"), SitePackages::defaultPackageVersion()},
                                  {QStringLiteral("desc"), QString()},
                                  {QStringLiteral("image_path"), QString()},
                                  {QStringLiteral("dep_name"), remembered(kDepNameKey)},
                                  {QStringLiteral("dep_site"), remembered(kDepSiteKey)}}
{
    setObjectName(QStringLiteral("exportPackageDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextLabel *generated = UiHelpers::plainText(QStringLiteral("查看已生成站包"), {}, 1, Style::indigoAccent);
    generated->setObjectName(QStringLiteral("showGeneratedLink"));
    generated->setTapAction([this] { showGeneratedPackages(); });
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("生成站包"), generated));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("exportPackageContent"));
    // Both side paddings are added to the width, but only the bottom one to the height, so any top
    // padding is taken out of the 450.
    content->setFixedSize(kContentWidth + UiHelpers::dialogContentPadding.left() +
                              UiHelpers::dialogContentPadding.right(),
                          kContentHeight + UiHelpers::dialogContentPadding.bottom());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    // The six fields, the picture and the buttons fill the fixed height with this spacing.
    column->setSpacing(8);
    outer->addWidget(content);

    const auto text = [this](const char *key) { return JsonRead::text(m_form.value(QString::fromLatin1(key))); };
    const QMargins padding(10, 8, 10, 8);
    m_name = new TextInput({
        .hint = QStringLiteral("输入站包名称"),
        .initialText = text("name"),
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            // A returned text is the reason for refusal and nullopt means accepted. A refused
            // empty name leaves the form's previous name in place.
            if (value.isEmpty())
                return QStringLiteral("输入站包名称");
            m_form.insert(QStringLiteral("name"), value);
            return std::nullopt;
        },
        .padding = padding,
    });
    m_name->setObjectName(QStringLiteral("packageNameInput"));
    column->addWidget(fieldRow(QStringLiteral("包名"), m_name));

    m_picture = new PreviewDropArea([this](const QList<QUrl> &urls) { dropPreviewImage(urls); });
    auto *pictureHolder = new QWidget;
    auto *pictureRow = new QHBoxLayout(pictureHolder);
    pictureRow->setContentsMargins(0, 0, 0, 0);
    pictureRow->addWidget(m_picture);
    // The stretch takes the spare width, which keeps the picture area at the left of the row.
    pictureRow->addStretch(1);
    column->addWidget(fieldRow(QStringLiteral("预览图"), pictureHolder, Qt::AlignTop));

    m_version = new TextInput({
        .hint = QStringLiteral("比如：1.0.0"),
        .initialText = text("version"),
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            // A refused version is not stored, so the form keeps the last accepted one, which at
            // first is the default.
            if (auto refusal = SitePackages::versionRefusal(value))
                return refusal;
            m_form.insert(QStringLiteral("version"), value);
            return std::nullopt;
        },
        .padding = padding,
    });
    m_version->setObjectName(QStringLiteral("versionInput"));
    column->addWidget(fieldRow(QStringLiteral("版本号"), m_version));

    m_desc = new TextInput({
        .hint = QStringLiteral("简单介绍下当前站包已安装插件及优化项"),
        .initialText = text("desc"),
        .maxLines = 3,
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            // The description is optional: any text is stored, an empty one included.
            m_form.insert(QStringLiteral("desc"), value);
            return std::nullopt;
        },
        .padding = padding,
    });
    m_desc->setObjectName(QStringLiteral("descInput"));
    column->addWidget(fieldRow(QStringLiteral("简介"), m_desc, Qt::AlignTop));

    m_depName = new TextInput({
        .hint = QStringLiteral("输入开发者名称"),
        .initialText = text("dep_name"),
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            m_form.insert(QStringLiteral("dep_name"), value);
            // Saved during the check itself, so the name is remembered even when another field is
            // refused or the export fails later.
            remember(kDepNameKey, value);
            return std::nullopt;
        },
        .padding = padding,
    });
    m_depName->setObjectName(QStringLiteral("developerNameInput"));
    column->addWidget(fieldRow(QStringLiteral("开发者"), m_depName));

    m_depSite = new TextInput({
        .hint = QStringLiteral("开发者官网http(s)://"),
        .initialText = text("dep_site"),
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            if (auto refusal = SitePackages::developerSiteRefusal(value))
                return refusal;
            m_form.insert(QStringLiteral("dep_site"), value);
            // Reached only for an address that passed the check above, so a refused one does not
            // replace the remembered site.
            remember(kDepSiteKey, value);
            return std::nullopt;
        },
        .padding = padding,
    });
    m_depSite->setObjectName(QStringLiteral("developerSiteInput"));
    column->addWidget(fieldRow(QStringLiteral("官网"), m_depSite));
    column->addStretch(1);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                      QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                      QStringLiteral("submitButton"));
    connect(submit, &QPushButton::clicked, this, &ExportPackageDialog::submitExport);
    column->addWidget(DialogParts::buttonRow({cancel, submit}));
}

// Closes the dialog without a result, then starts navigation afresh at the home screen. HomePage
// compares the scroll_to argument with "local_app" and, once its lists have loaded, scrolls down
// to the local packages.
void ExportPackageDialog::showGeneratedPackages()
{
    finish();
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
    resetToRoute(QStringLiteral("/"), QJsonObject{{QStringLiteral("scroll_to"), QStringLiteral("local_app")}});
}

// The list is taken by value because the coroutine can outlive the caller's list once it suspends.
// A refused or unreadable picture leaves m_form and m_preview untouched, so a picture accepted
// earlier stays in use.
QCoro::Task<> ExportPackageDialog::dropPreviewImage(QList<QUrl> urls)
{
    QPointer self(this);
    // The picture is handed on by its path, so a URL that is not a local file, such as an image
    // dragged from a web page, is refused just like an empty drop or several files.
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        showErrorToast(QStringLiteral("请拖拽单张图片到此处"));
        co_return;
    }
    const QString path = QDir::toNativeSeparators(urls.first().toLocalFile());
    showStatusToast();
    const BackendReply reply = co_await getImageBase64(path);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // The size is judged from the reply, since the dialog does not decode the file itself.
    if (!SitePackages::isPreviewSizeAccepted(reply.integer(QStringLiteral("width")),
                                             reply.integer(QStringLiteral("height")))) {
        showInfoToast(QStringLiteral("仅支持尺寸为 400*300的图片"));
        co_return;
    }
    dismissStatusToast();
    // Path and preview change together and only after the checks above, so the picture shown is
    // the one that will be exported.
    m_form.insert(QStringLiteral("image_path"), path);
    m_preview = reply.text(QStringLiteral("base64"));
    m_picture->setPreview(m_preview);
}

QCoro::Task<> ExportPackageDialog::submitExport()
{
    QPointer self(this);
    // Running the checks is also what brings the current texts into m_form, so this has to come
    // before the form is copied. A refusal ends the submission before a request is made.
    if (!FormValidator{m_name, m_version, m_desc, m_depName, m_depSite}.validate())
        co_return;
    showStatusToast(QStringLiteral("即将生成站包"));
    // The copy lives in the coroutine's frame, so the request depends neither on the dialog
    // staying open nor on later changes to m_form.
    const QJsonObject form = m_form;
    const BackendReply reply = co_await exportWebsite(form);
    if (!self)
        co_return;
    // After a failure the dialog stays open with its inputs, so the user can correct them and
    // submit again.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    finish(true);
}
