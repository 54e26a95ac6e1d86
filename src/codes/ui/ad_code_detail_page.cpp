/*
 * Edits one ad code held in m_code, a JSON record that the input handlers change and the form is
 * rebuilt from. Changes to the kind or a picture rebuild the script and the whole form, while
 * typing in a text or link field refreshes just the script box. Opening an existing code loads the
 * record and its carrying sites together, because saving and deleting need the carried total to
 * choose their confirmation. Work that awaits the back-end holds a QPointer to the page and stops
 * if the page has gone in the meantime.
 */
#include "codes/ui/ad_code_detail_page.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "codes/ad_code.h"
#include "codes/code_requests.h"
#include "codes/ui/ad_codes_icons.h"
#include "codes/ui/ad_image_area.h"
#include "codes/ui/carrying_sites_column.h"
#include "codes/ui/detail_page_parts.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/first_loads.h"
#include "common/style/flow_layout.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QDir>
#include <QGridLayout>
#include "common/style/flow_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWebsites = QStringLiteral("/site/web");

QJsonObject taskTab()
{
    return QJsonObject{{QStringLiteral("tap"), QStringLiteral("task")}};
}

// An address the back-end gives for a picture: as it is, or a path below its own address.
QString pictureAddress(const QString &url)
{
    // "/a.png" becomes the back-end's base address followed by "/a.png"; a full address passes
    // through. The result is for display, and the record keeps the address as it was given.
    if (url.startsWith(u'/'))
        return globals().backendBaseUrl + url;
    return url;
}

TextLabel *rowLabel(const QString &text)
{
    TextLabel *label = UiHelpers::plainText(text, {}, 1, Style::text87);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setFixedWidth(60);
    return label;
}

} // namespace

// Starts from an empty record so that the form can be built before anything has loaded. open()
// comes last because it uses the editor, the buttons and the sites column created above it.
AdCodeDetailPage::AdCodeDetailPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_codeId(JsonRead::integer(arguments.value(QStringLiteral("code_id")), 0)),
      m_code(AdCode::newRecord())
{
    setObjectName(QStringLiteral("adCodeDetailPage"));
    m_deleteButton = UiHelpers::smallIconButton(commonIcon(QStringLiteral("delete"), Style::redAccent),
                                                [this] { remove(); }, QStringLiteral("删除"), 32, 24);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_saveButton = DetailPageParts::saveButton(QStringLiteral("保存代码"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });

    m_editor = DetailPageParts::editingScroll(QStringLiteral("adCodeEditor"));
    // Both callbacks read m_codeId when they run, not now, so after the first save of a new code
    // they ask about the id it was given.
    m_sites = new CarryingSitesColumn({
        .emptyTitle = QStringLiteral("该代码暂未插入网站"),
        .emptyHint = QStringLiteral("在全部网站底部菜单栏插入代码"),
        .totalPrefix = QStringLiteral("当前代码已插入"),
        .removeTooltip = QStringLiteral("从网站移除当前代码"),
        .confirmTitle = QStringLiteral("移除代码"),
        .confirmMessage = QStringLiteral("是否从网站移除当前代码？"),
        .fetchPage = [this](QString keyword, int page) { return searchAdCodeSites(m_codeId, std::move(keyword), page); },
        .removeFromSite = [this](qint64 webId) { return removeAdCodeFromSite(m_codeId, webId); },
    });
    QWidget *body = DetailPageParts::twoColumns(QStringLiteral("adCodeBody"), m_editor, m_sites);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new PageFrame(body, PageFrameOptions{
                                      .actions = {m_deleteButton, m_saveButton},
                                      .bodyPadding = QMargins(0, 0, 0, 0),
                                  });
    layout->addWidget(m_frame);
    updateHeader();
    open();
}

AdCodeDetailPage::~AdCodeDetailPage() = default;

QCoro::Task<> AdCodeDetailPage::open()
{
    QPointer self(this);
    if (m_codeId < 1) {
        // A new record has no script yet; this fills in the template of its default kind. An
        // existing code skips this step, which would replace its stored script.
        AdCode::buildAdScript(m_code);
        rebuildFields();
        co_return;
    }
    // Shows the form from the empty record while the loads run; it is built again below from the
    // loaded one.
    rebuildFields();
    // Without the stored code or the number of sites carrying it, a save or delete could
    // overwrite the code or skip its confirmation: both wait for the two loads.
    setActionsEnabled(false);
    showStatusToastFor(this);
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(loadCode());
    loads.push_back(m_sites->loadFirstPage());
    const bool loaded = co_await awaitFirstLoads(this, std::move(loads), FailureToast::Info);
    // The page may have been closed during the loads, and its members must not be touched then.
    if (!self)
        co_return;
    setActionsEnabled(loaded);
    rebuildFields();
}

// Replaces the record only when the load succeeded. The reply is returned in either case, so that
// open() learns of a failure and leaves the buttons disabled.
QCoro::Task<BackendReply> AdCodeDetailPage::loadCode()
{
    QPointer self(this);
    BackendReply reply = co_await getAdCode(m_codeId);
    if (self && reply.ok())
        m_code = AdCode::fromItem(reply.object(QStringLiteral("item")));
    co_return reply;
}

void AdCodeDetailPage::setActionsEnabled(bool enabled)
{
    m_saveButton->setEnabled(enabled);
    m_deleteButton->setEnabled(enabled);
}

void AdCodeDetailPage::updateHeader()
{
    m_frame->setTitle(m_codeId > 0 ? QStringLiteral("编辑代码") : QStringLiteral("增加代码"));
    m_deleteButton->setVisible(m_codeId > 0);
}

// Builds the form anew from m_code, so whatever should survive must be in the record first.
void AdCodeDetailPage::rebuildFields()
{
    if (m_fields) {
        // A field's own handler may be what asked for the rebuild.
        m_fields->hide();
        m_fields->deleteLater();
    }
    m_fields = buildFields();
    // setWidget deletes the widget it replaces at once. Taking the old form out first leaves its
    // deletion to deleteLater, after the running handler has returned.
    m_editor->takeWidget();
    m_editor->setWidget(m_fields);
}

// Refreshes the script box in place. Rebuilding the form here would destroy the field being typed
// in, along with its focus and cursor.
void AdCodeDetailPage::rebuildScript()
{
    AdCode::buildAdScript(m_code);
    if (m_scriptInput)
        m_scriptInput->setText(JsonRead::text(m_code.value(QStringLiteral("script"))));
}

// Makes the checkboxes act as a single choice: ticking one replaces the base, and the rebuilt form
// shows the others unticked. Unticking the current kind leaves an empty base; unticking another
// changes no base. The script is rewritten each time, so switching to a kind without a template
// empties it, including text typed by hand.
void AdCodeDetailPage::chooseKind(const QString &kind, bool ticked)
{
    if (ticked)
        m_code.insert(QStringLiteral("base"), kind);
    else if (AdCode::base(m_code) == kind)
        m_code.insert(QStringLiteral("base"), QString());
    AdCode::buildAdScript(m_code);
    rebuildFields();
}

QWidget *AdCodeDetailPage::buildFields()
{
    const QString base = AdCode::base(m_code);
    const bool couplet = base == AdCode::couplet;
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("adCodeFields"));
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(20, 15, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    grid->setColumnStretch(1, 1);
    // Each label uses the current row and the field beside it advances the number, so optional
    // sections can be left out without gaps.
    int row = 0;

    auto *kinds = new QWidget;
    // The kinds wrap onto a second line where the column is too narrow for all of them.
    auto *kindsRow = new FlowLayout(kinds, 18, 8);
    kindsRow->setContentsMargins(0, 0, 0, 0);
    for (const QString &kind : {AdCode::leftSidebar, AdCode::rightSidebar, AdCode::couplet, AdCode::custom,
                                AdCode::replaceFile}) {
        // The choice depends on the id as well as the base, which is why the first save of a new
        // code must rebuild the form.
        if (!AdCode::offersKind(m_codeId, base, kind))
            continue;
        auto *box = new LabelledCheckbox({
            .value = base == kind,
            .label = UiHelpers::plainText(kind, {}, 1, Style::text87),
            .onChange = [this, kind](bool ticked) { chooseKind(kind, ticked); },
        });
        box->setObjectName(QStringLiteral("kindBox"));
        box->setProperty("kind", kind);
        kindsRow->addWidget(box);
    }
    grid->addWidget(rowLabel(QStringLiteral("类型")), row, 0, Qt::AlignVCenter);
    grid->addWidget(kinds, row++, 1);

    // Matches the two sidebar kinds and the couplet by the word they share; the custom kind, the
    // replacement file and an empty base do not contain it.
    if (base.contains(QStringLiteral("广告"))) {
        auto *images = new QWidget;
        auto *imagesRow = new QHBoxLayout(images);
        imagesRow->setContentsMargins(0, 0, 0, 0);
        imagesRow->setSpacing(15);
        // A couplet gets boxes 0 and 1, a sidebar ad just box 0. Values of box 1 stay in the setup
        // when the kind changes, so they reappear on a return to the couplet.
        for (int box = 0; box < (couplet ? 2 : 1); ++box) {
            const QString hint = !couplet ? QStringLiteral("将广告图拖拽到这里")
                                 : box == 0 ? QStringLiteral("将左侧广告图拖拽到这里")
                                            : QStringLiteral("将右侧广告图拖拽到这里");
            auto *area = new AdImageArea(pictureAddress(AdCode::entry(m_code, QStringLiteral("image"), box)), hint,
                                         [this, box](const QList<QUrl> &urls) { dropImage(box, urls); });
            area->setObjectName(QStringLiteral("adImageArea") + QString::number(box));
            imagesRow->addWidget(area);
        }
        imagesRow->addStretch(1);
        grid->addWidget(rowLabel(QStringLiteral("广告图")), row, 0, Qt::AlignTop);
        grid->addWidget(images, row++, 1);

        // Captures by reference because it runs only while the form is being built. The handlers
        // inside outlive this call and so copy key and box.
        const auto entryInputs = [&](const QString &key, const QString &label, const QString &single,
                                     const QString &left, const QString &right, const QString &name) {
            auto *inputs = new QWidget;
            auto *inputsRow = new QHBoxLayout(inputs);
            inputsRow->setContentsMargins(0, 0, 0, 0);
            inputsRow->setSpacing(15);
            for (int box = 0; box < (couplet ? 2 : 1); ++box) {
                auto *input = new TextInput({
                    .hint = !couplet ? single : box == 0 ? left : right,
                    .initialText = AdCode::entry(m_code, key, box),
                    .onChange =
                        [this, key, box](const QString &text) {
                            // withEntry returns a changed record, so it has to be assigned back
                            // before the script is rebuilt from it.
                            m_code = AdCode::withEntry(m_code, key, box, text);
                            rebuildScript();
                        },
                });
                input->setObjectName(name + QString::number(box));
                inputsRow->addWidget(input, 1);
            }
            grid->addWidget(rowLabel(label), row, 0, Qt::AlignVCenter);
            grid->addWidget(inputs, row++, 1);
        };
        entryInputs(QStringLiteral("text"), QStringLiteral("广告语"), QStringLiteral("广告语"),
                    QStringLiteral("左侧广告语"), QStringLiteral("右侧广告语"), QStringLiteral("adTextInput"));
        entryInputs(QStringLiteral("link"), QStringLiteral("链接"), QStringLiteral("跳转链接"),
                    QStringLiteral("左侧跳转链接"), QStringLiteral("右侧跳转链接"), QStringLiteral("adLinkInput"));
    }

    if (base == AdCode::replaceFile) {
        auto *path = new TextInput({
            .hint = AdCode::filePathHint,
            .initialText = AdCode::filePath(m_code),
            // The path names the file; the content typed for it stays.
            .onChange = [this](const QString &text) { m_code = AdCode::withFilePath(m_code, text); },
        });
        path->setObjectName(QStringLiteral("filePathInput"));
        grid->addWidget(rowLabel(QStringLiteral("文件路径")), row, 0, Qt::AlignVCenter);
        grid->addWidget(path, row++, 1);
    }

    // Text typed here goes straight into the record without a template. A later change to a kind,
    // text, link or picture overwrites it.
    auto *script = new TextInput({
        .hint = base == AdCode::replaceFile ? QStringLiteral("请输入指定文件路径的所有代码")
                                            : QStringLiteral("输入javascript代码"),
        .initialText = JsonRead::text(m_code.value(QStringLiteral("script"))),
        .maxLines = 15,
        .onChange = [this](const QString &text) { m_code.insert(QStringLiteral("script"), text); },
        .fontSize = 13,
    });
    script->setObjectName(QStringLiteral("scriptInput"));
    // Points rebuildScript at the box of the newest form; the previous one is about to be deleted.
    m_scriptInput = script;
    grid->addWidget(rowLabel(QStringLiteral("代码")), row, 0, Qt::AlignTop);
    grid->addWidget(script, row++, 1);
    // row is now one past the last field: this empty row takes the spare height and keeps the
    // fields at the top.
    grid->setRowStretch(row, 1);
    return fields;
}

// Accepts exactly one local file, has the back-end supply an address for it, and stores that
// address as the box's picture. The list is taken by value because the coroutine may outlast the
// drop event.
QCoro::Task<> AdCodeDetailPage::dropImage(int box, QList<QUrl> urls)
{
    QPointer self(this);
    if (urls.size() >= 2) {
        showErrorToast(QStringLiteral("请拖拽单张图片到此处"));
        co_return;
    }
    // toLocalFile gives an empty text for an address that is not a local file, so a picture
    // dragged from a web page is refused like an empty drop.
    const QString path = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    if (path.isEmpty()) {
        showErrorToast(QStringLiteral("请拖拽单张图片到此处"));
        co_return;
    }
    showStatusToastFor(this);
    const BackendReply reply = co_await imageUrl(QDir::toNativeSeparators(path));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // Works on the record as it is after the wait, so text typed during the request is kept.
    m_code = AdCode::withEntry(m_code, QStringLiteral("image"), box, reply.text(QStringLiteral("url")));
    AdCode::buildAdScript(m_code);
    // The picture area receives its address when it is built, so a new picture needs a new form.
    rebuildFields();
}

// Keeps the setup and script on the page and adopts just what the reply decides. The id is taken
// once, when a new code first gets one; from then on saves update that code instead of adding
// another.
void AdCodeDetailPage::takeSaved(const QJsonObject &item)
{
    m_code.insert(QStringLiteral("base"), JsonRead::text(item.value(QStringLiteral("base"))));
    m_code.insert(QStringLiteral("name"), JsonRead::text(item.value(QStringLiteral("name"))));
    const qint64 id = JsonRead::integer(item.value(QStringLiteral("id")), 0);
    if (m_codeId < 1 && id > 0) {
        m_codeId = id;
        m_code.insert(QStringLiteral("id"), id);
        updateHeader();
    }
    rebuildFields();
}

QCoro::Task<> AdCodeDetailPage::save()
{
    QPointer self(this);
    // A disabled button means the record or the carried total has not been loaded, and the choice
    // below relies on both.
    if (!m_saveButton->isEnabled())
        co_return;
    if (const std::optional<QString> problem = AdCode::saveProblem(m_code)) {
        showInfoToast(*problem);
        co_return;
    }
    // Here save() only asks: the request is sent by confirmedSave, and this path must return so
    // that the code is not saved twice.
    if (AdCode::saveFlow(m_codeId, m_sites->carriedTotal()) == AdCode::SaveFlow::ConfirmSync) {
        ConfirmDialogOptions ask{
            .title = QStringLiteral("保存代码"),
            .message = QStringLiteral("保存并同步更新已关联网站代码"),
            .onConfirm = [this](AlertDialog *alert) { confirmedSave(alert); },
        };
        co_await showConfirmDialog(this, std::move(ask));
        co_return;
    }
    showStatusToastFor(this);
    const BackendReply reply = co_await saveAdCode(m_codeId, m_code);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // Must run before another save, which would otherwise still send id 0 and create a second
    // code.
    takeSaved(reply.object(QStringLiteral("item")));
    showSuccessToast(QStringLiteral("保存成功"));
}

// The dialog stays open during the request and may be closed meanwhile, so it is held by a
// QPointer and checked before use. A failed save returns before finish, leaving the dialog there
// for another try.
QCoro::Task<> AdCodeDetailPage::confirmedSave(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await saveAdCode(m_codeId, m_code);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (alert)
        alert->finish(true);
    // The user may have moved to another screen during the request; closing a route now would
    // close that one instead.
    if (currentScreen() != this)
        co_return;
    // Closes this page before opening the websites, so that going back does not lead to the old
    // detail page.
    closeRoute();
    openRoute(kWebsites, taskTab());
}

// Chooses the outcome once, before asking, and passes it on, so the message shown and the screen
// opened afterwards agree even if the carried total changes meanwhile.
QCoro::Task<> AdCodeDetailPage::remove()
{
    if (!m_deleteButton->isEnabled() || m_codeId < 1)
        co_return;
    const bool toWebsites =
        AdCode::deleteFlow(m_sites->carriedTotal(), AdCode::base(m_code)) == AdCode::DeleteFlow::LocalOnly;
    ConfirmDialogOptions ask{
        .title = QStringLiteral("删除代码"),
        .message = toWebsites ? QStringLiteral("仅删除本地代码不会删除已替换的网站代码！")
                              : QStringLiteral("删除代码并从已插入网站移除当前代码？"),
        .onConfirm = [this, toWebsites](AlertDialog *alert) { confirmedDelete(alert, toWebsites); },
    };
    co_await showConfirmDialog(this, std::move(ask));
}

// Follows the same order as confirmedSave: check the page, report a failure with the dialog still
// open, finish the dialog, then leave only if this page is still the current screen.
QCoro::Task<> AdCodeDetailPage::confirmedDelete(QPointer<AlertDialog> alert, bool toWebsites)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await deleteAdCode(m_codeId);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (alert)
        alert->finish(true);
    if (currentScreen() != this)
        co_return;
    if (toWebsites) {
        closeRoute();
        openRoute(kWebsites, taskTab());
    } else {
        // Hands the deletion back as the page's closing result, so the screen that opened it can
        // react.
        closeRoute(QJsonObject{{QStringLiteral("is_delete"), true}});
    }
}
