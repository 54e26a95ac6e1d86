/*
 * Keeps the whole state of the form in one JSON object, m_form: the constructor reads it from the
 * settings, each control's callback writes its change into it, and redraw() then sets the controls
 * from it again. Since redraw() touches the tabs, the boxes and the field row through their
 * pointers, the constructor has to build them all before its closing call. Submitting stores the
 * object and finishes with it; cancelling finishes with no value.
 */
#include "articles/ui/article_export_dialog.h"

#include "articles/article_export_form.h"
#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/labelled_checkbox.h"
#include "common/style/style.h"
#include "common/style/text_label.h"
#include "common/forms/toggle_tabs.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor reads under this key and submit() writes under it; with a different key the
// dialog would no longer find a form stored earlier.
const QString ArticleExportDialog::formKey = QStringLiteral("article_export_form");

namespace {
constexpr int kContentWidth = 420;
constexpr int kLabelWidth = 50;

LabelledCheckbox *tickBox(const QString &text, const QString &name, std::function<void(bool)> onChange)
{
    auto *box = new LabelledCheckbox({
        .label = UiHelpers::plainText(text, {}, 1, Style::text87),
        .onChange = std::move(onChange),
        .followsEveryUpdate = true,
    });
    box->setObjectName(name);
    return box;
}

// The layout belongs to the holder, so each view added becomes the holder's child and is deleted
// with it. The closing stretch keeps the views packed at the left.
QWidget *row(const QString &label, const QList<QWidget *> &views)
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(18);
    line->addWidget(DialogParts::fieldLabel(label, kLabelWidth));
    for (QWidget *view : views)
        line->addWidget(view);
    line->addStretch(1);
    return holder;
}
} // namespace

// With no settings store, or nothing stored under the key, fromStored() is given an empty string
// and decides the starting form.
ArticleExportDialog::ArticleExportDialog(QWidget *parent)
    : DialogLayer(parent),
      m_form(ArticleExportForm::fromStored(
          globals().settings ? globals().settings->getString(formKey).value_or(QString()) : QString()))
{
    setObjectName(QStringLiteral("articleExportDialog"));
    setClosesOnOutsideClick(true);
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("导出文章"), QStringLiteral("articleExportContent"),
                                                    kContentWidth);
    column->setSpacing(16);

    m_format = new ToggleTabs({{QStringLiteral("txt"), QStringLiteral("TXT")}, {QStringLiteral("excel"), QStringLiteral("EXCEL")}},
                              JsonRead::text(m_form.value(QStringLiteral("ext"))), [this](const QString &ext) {
                                  m_form.insert(QStringLiteral("ext"), ext);
                                  redraw();
                              });
    m_format->setObjectName(QStringLiteral("exportFormat"));
    column->addWidget(row(QStringLiteral("格式"), {m_format}));

    QList<QWidget *> fieldBoxes;
    const QList<std::pair<QString, QString>> fields{{QStringLiteral("title"), QStringLiteral("标题")},
                                                    {QStringLiteral("keywords"), QStringLiteral("关键词")},
                                                    {QStringLiteral("description"), QStringLiteral("摘要")},
                                                    {QStringLiteral("content"), QStringLiteral("内容")}};
    for (const auto &[key, text] : fields) {
        // The box's new state is ignored: withToggledField() works out from the form whether the
        // key goes in or out. The key is captured by value because the loop variable is gone by
        // the time the box is pressed.
        LabelledCheckbox *box = tickBox(text, QStringLiteral("field_") + key, [this, key](bool) {
            m_form = ArticleExportForm::withToggledField(m_form, key);
            redraw();
        });
        m_fieldBoxes.append({key, box});
        fieldBoxes.append(box);
    }
    // Kept as a member so that redraw() can hide the row whole, its label included.
    m_fieldRow = row(QStringLiteral("字段"), fieldBoxes);
    m_fieldRow->setObjectName(QStringLiteral("exportFieldRow"));
    column->addWidget(m_fieldRow);

    m_prefix = tickBox(QStringLiteral("增加前缀"), QStringLiteral("prefixBox"), [this](bool on) {
        m_form.insert(QStringLiteral("prefix"), on);
        redraw();
    });
    m_clearHtml = tickBox(QStringLiteral("清除html标签"), QStringLiteral("clearHtmlBox"), [this](bool on) {
        m_form.insert(QStringLiteral("clear_html"), on);
        redraw();
    });
    column->addWidget(row(QStringLiteral("其他"), {m_prefix, m_clearHtml}));

    QPushButton *cancel =
        DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &ArticleExportDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, submitButton}));
    redraw();
}

void ArticleExportDialog::submit()
{
    // Without a settings store the form is still handed to the caller, only not remembered.
    if (globals().settings)
        globals().settings->setString(formKey, JsonText::compact(m_form));
    finish(m_form);
}

void ArticleExportDialog::redraw()
{
    // Only the exact text "txt" counts as TXT; any other value, or none, is shown as Excel. The
    // hidden boxes lose nothing, as their values stay in m_form: going from TXT to EXCEL and back
    // shows the same ticks.
    const bool txt = JsonRead::text(m_form.value(QStringLiteral("ext"))) == QLatin1String("txt");
    m_format->setCurrent(txt ? QStringLiteral("txt") : QStringLiteral("excel"));
    m_fieldRow->setVisible(txt);
    m_prefix->setVisible(txt);
    for (const auto &[key, box] : std::as_const(m_fieldBoxes))
        box->setValue(ArticleExportForm::hasField(m_form, key));
    m_prefix->setValue(ArticleExportForm::addsPrefix(m_form));
    m_clearHtml->setValue(ArticleExportForm::clearsHtml(m_form));
}
