/*
 * Shows a dialog that gathers the settings for a rewrite and hands them back as one JSON object.
 * The title picks a layout, which decides the optional rows and the height. Checkboxes and
 * category chips write into m_form, and redraw() carries m_form back to them; the instructions
 * panel and m_publish hold their own state until submit() merges it. After construction load()
 * fills the panel first and then, if the caller named categories, the chips.
 */
#include "writing/ui/rewrite_settings_dialog.h"

#include "articles/article_category_requests.h"
#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/publish_setup.h"
#include "writing/writing_instructions.h"
#include "writing/ui/auto_publish_button.h"
#include "writing/ui/writing_instructions_panel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 500;
constexpr int kLabelWidth = 50;

// These keys name the fields in m_form as well as in the value exchanged with the chips, which
// lets both be copied across unchanged.
const QString kCateKeys = QStringLiteral("cate_keys");
const QString kCateList = QStringLiteral("cate_list");

// The caller's set when it gave one that holds a map; the set kept in the settings otherwise.
QJsonObject startingScript(const std::optional<QString> &given)
{
    // A text such as "{}" gives an empty object and so falls through to the stored set, just like
    // a missing or empty text.
    if (given && !given->isEmpty()) {
        const QJsonObject script = JsonText::object(QJsonValue(*given));
        if (!script.isEmpty())
            return script;
    }
    return WritingInstructions::storedScript();
}

} // namespace

// The form gets all its fields at once, including those whose row the layout leaves out, so the
// result has the same keys in every layout.
RewriteSettingsDialog::RewriteSettingsDialog(const QString &title, DialogLauncher::RewriteSettingsOptions options,
                                             QWidget *parent)
    : DialogLayer(parent), m_options(std::move(options)), m_layout(RewriteSettings::layoutFor(title)),
      m_form{{QStringLiteral("api_id"), 0},
             {QStringLiteral("script"), QString()},
             {QStringLiteral("publish"), QString()},
             {QStringLiteral("rewrite"), RewriteSettings::defaultParts()},
             {kCateKeys, QJsonArray()},
             {kCateList, QJsonArray()}},
      m_publish(PublishSetup::storedMap(PublishSetup::setupSettingsKey))
{
    setObjectName(QStringLiteral("rewriteSettingsDialog"));
    // The size is fixed by the layout, so content that is taller scrolls below the title row.
    setFixedSize(kWidth, m_layout.height);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(DialogParts::titleRow(this, title));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("rewriteSettingsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(10);

    // The panel receives the script as a starting value and keeps the edited one itself; submit()
    // fetches it, together with the model, from the panel.
    m_panel = new WritingInstructionsPanel({
        .script = startingScript(m_options.script),
        .modelHint = QStringLiteral("请选择模型"),
        .sectionWordsHelp = false,
        .callerAccountId = m_options.apiId,
        .choosesAccount = true,
        // A caller's account (0 too) is the caller's: the choice is not remembered.
        .remembersModel = !m_options.apiId.has_value(),
        .commandBoxHeight = 80,
    });
    column->addWidget(m_panel);

    if (m_layout.rewriteParts) {
        auto *parts = new QWidget;
        auto *partRow = new QHBoxLayout(parts);
        partRow->setContentsMargins(0, 0, 0, 0);
        partRow->setSpacing(16);
        const QList<std::pair<QString, QString>> names{{QStringLiteral("title"), QStringLiteral("标题")},
                                                       {QStringLiteral("keywords"), QStringLiteral("关键词")},
                                                       {QStringLiteral("description"), QStringLiteral("摘要")},
                                                       {QStringLiteral("content"), QStringLiteral("内容")}};
        for (const auto &[part, label] : names) {
            // The callback ignores the box's new state: toggleRewrite() flips the part in m_form,
            // and redraw() then sets the box from there. The form therefore decides what is
            // ticked.
            auto *box = new LabelledCheckbox({
                .label = UiHelpers::plainText(label, {}, 1, Style::text87),
                .onChange = [this, part](bool) { toggleRewrite(part); },
                .followsEveryUpdate = true,
            });
            box->setObjectName(QStringLiteral("rewrite_") + part);
            partRow->addWidget(box);
            // Filled only in layouts with this row; in the others redraw() finds no boxes and the
            // default parts stay in the form.
            m_parts.append({part, box});
        }
        partRow->addStretch(1);
        column->addWidget(DialogParts::fieldRow(QStringLiteral("改写项"), parts, kLabelWidth));
    }
    // Without this row there are no chips to fill, so load() and redraw() test m_chips before
    // using it.
    if (m_layout.categories) {
        // A user's choice replaces just the two category fields and leaves the rest of the form
        // alone.
        m_chips = new CategoryChips({
            .value = QJsonObject{{kCateKeys, QJsonArray()}, {kCateList, QJsonArray()}},
            .onChange = [this](const QJsonObject &value) {
                m_form.insert(kCateKeys, value.value(kCateKeys));
                m_form.insert(kCateList, value.value(kCateList));
            },
            .addText = QStringLiteral("添加分类"),
            .addToolTip = QStringLiteral("添加文章分类"),
        });
        column->addWidget(DialogParts::fieldRow(QStringLiteral("分类"), m_chips, kLabelWidth));
    }
    if (m_layout.publishing) {
        // Nothing goes to the settings here: "提交" decides.
        auto *publish = new AutoPublishButton(m_publish, [this](const QJsonObject &setup) { m_publish = setup; });
        auto *holder = new QWidget;
        auto *holderRow = new QHBoxLayout(holder);
        holderRow->setContentsMargins(0, 0, 0, 0);
        holderRow->addWidget(publish);
        holderRow->addStretch(1);
        column->addWidget(WritingInstructionsPanel::row(QStringLiteral("发布"), holder));
    }
    column->addStretch(1);
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &RewriteSettingsDialog::submit);
    column->addWidget(DialogParts::buttonRow({submitButton}));

    QScrollArea *scroll = UiHelpers::verticalScroll(content);
    scroll->setObjectName(QStringLiteral("rewriteSettingsScroll"));
    outer->addWidget(scroll, 1);

    // Ticks the default parts at once, before the panel's data has been loaded.
    redraw();
    load();
}

// Runs in two steps, each followed by a check that the dialog still exists, since the user can
// close it during either wait.
QCoro::Task<> RewriteSettingsDialog::load()
{
    QPointer self(this);
    co_await m_panel->load();
    if (!self)
        co_return;
    redraw();
    // The category list is requested only when there are chips to fill and the caller named at
    // least one key.
    if (!m_chips || !m_options.cateKeys || m_options.cateKeys->isEmpty())
        co_return;
    // The dialog is usable meanwhile; the reply fills the chips when it comes.
    const BackendReply reply = co_await searchArticleCategories();
    if (!self)
        co_return;
    // After a failure the chips keep what they show and the dialog can still be submitted.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // The form is read after the wait, so categories the user picked meanwhile are part of the
    // input. Only the two category fields are copied back.
    const QJsonObject chosen =
        RewriteSettings::withCallerCategories(m_form, reply.records(kCateList), *m_options.cateKeys);
    m_form.insert(kCateKeys, chosen.value(kCateKeys));
    m_form.insert(kCateList, chosen.value(kCateList));
    redraw();
}

void RewriteSettingsDialog::toggleRewrite(const QString &part)
{
    m_form.insert(QStringLiteral("rewrite"), RewriteSettings::toggled(m_form.value(QStringLiteral("rewrite")).toArray(), part));
    redraw();
}

// Checks the panel, the model and the rewrite parts in that order and stops at the first failure,
// before anything is saved or put into the form.
void RewriteSettingsDialog::submit()
{
    if (!m_panel->validate())
        return;
    // An id of 0 means that no model is chosen, the same value the form starts with.
    if (m_panel->chosenModelId() == 0) {
        showInfoToast(QStringLiteral("请选择GPT模型"));
        return;
    }
    if (m_form.value(QStringLiteral("rewrite")).toArray().isEmpty()) {
        showInfoToast(QStringLiteral("改写项请至少选择一项"));
        return;
    }
    // The script and the publishing setup go into the form as compact JSON text, not as nested
    // objects.
    const QString script = JsonText::compact(m_panel->script());
    m_form.insert(QStringLiteral("api_id"), m_panel->chosenModelId());
    m_form.insert(QStringLiteral("script"), script);
    m_form.insert(QStringLiteral("publish"), JsonText::compact(m_publish));
    // A set the caller passed (an empty text too) is the caller's to keep.
    m_panel->saveScript(!m_options.script.has_value(), true);
    // An emptied setup also removes the stored one. The constructor reads the same key, so the
    // setup would otherwise come back the next time the dialog opens.
    if (m_publish.isEmpty()) {
        if (SettingsStore *store = globals().settings)
            store->remove(PublishSetup::setupSettingsKey);
    }
    // Comes last because the form is complete only now: model, script and publishing setup were
    // added just above.
    finish(m_form);
}

// Copies in one direction only, from m_form to the boxes and chips, so m_form must be changed
// before this is called.
void RewriteSettingsDialog::redraw()
{
    const QJsonArray parts = m_form.value(QStringLiteral("rewrite")).toArray();
    for (const auto &[part, box] : std::as_const(m_parts))
        box->setValue(parts.contains(QJsonValue(part)));
    if (m_chips)
        m_chips->setValue(QJsonObject{{kCateKeys, m_form.value(kCateKeys)}, {kCateList, m_form.value(kCateList)}});
}
