/*
 * Collects a choice of categories and whether they replace or extend the present ones, and closes
 * with both as one form object. m_form is the single result: the tabs write its option through
 * setReset(), the chips write its two lists, and submitting hands it over as it stands. Cancelling
 * finishes without it.
 */
#include "articles/ui/category_picker_dialog.h"

#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_parts.h"
#include "common/style/text_label.h"
#include "common/forms/toggle_tabs.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 520;
constexpr int kContentHeight = 220;
constexpr int kLabelWidth = 50;
// Serves twice, as the form's key for the option and as the value of the first tab; kAdd is a tab
// value only.
const QString kReset = QStringLiteral("reset");
const QString kAdd = QStringLiteral("add");
} // namespace

QJsonObject CategoryPickerDialog::newForm()
{
    // The option starts as true to agree with the tab selected at construction; change one and the
    // other must follow.
    return QJsonObject{{kReset, true}, {QStringLiteral("cate_keys"), QJsonArray()}, {QStringLiteral("cate_list"), QJsonArray()}};
}

CategoryPickerDialog::CategoryPickerDialog(QWidget *parent) : DialogLayer(parent), m_form(newForm())
{
    setObjectName(QStringLiteral("categoryPickerDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("设置文章分类"),
                                                    QStringLiteral("categoryPickerContent"), kContentWidth,
                                                    kContentHeight);
    column->setSpacing(14);

    auto *optionRow = new QHBoxLayout;
    optionRow->setSpacing(8);
    optionRow->addWidget(DialogParts::fieldLabel(QStringLiteral("选项"), kLabelWidth));
    // Tabs report text while the form holds a bool: "reset" becomes true, "add" becomes false.
    m_reset = new ToggleTabs({{kReset, QStringLiteral("重置分类")}, {kAdd, QStringLiteral("在原分类上增加")}}, kReset,
                             [this](const QString &value) { setReset(value == kReset); });
    m_reset->setObjectName(QStringLiteral("resetTabs"));
    optionRow->addWidget(m_reset);
    optionRow->addStretch(1);
    column->addLayout(optionRow);

    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    TextLabel *chipLabel = DialogParts::fieldLabel(QStringLiteral("分类"), kLabelWidth);
    // Keeps the label at the top when the chips grow taller than it.
    chipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chipRow->addWidget(chipLabel, 0, Qt::AlignTop);
    m_chips = new CategoryChips({
        .value = m_form,
        // Only the lists are the chips' own: the option may have changed since they last did.
        .onChange =
            [this](const QJsonObject &value) {
                // With "add" chosen, the form's option is false; taking over the whole value could
                // bring back the true the chips were given at the start.
                m_form.insert(QStringLiteral("cate_keys"), value.value(QStringLiteral("cate_keys")));
                m_form.insert(QStringLiteral("cate_list"), value.value(QStringLiteral("cate_list")));
            },
    });
    chipRow->addWidget(m_chips, 1);
    column->addLayout(chipRow);
    column->addStretch(1);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                    QStringLiteral("submitButton"));
    submit->setDefault(true);
    connect(submit, &QPushButton::clicked, this, [this] {
        // Finishes once only, even if the button is clicked again while the dialog closes. Empty
        // lists are passed on too, since nothing here requires a category.
        if (!isFinished())
            finish(m_form);
    });
    column->addWidget(DialogParts::buttonRow({cancel, submit}));
}

void CategoryPickerDialog::setReset(bool reset)
{
    // Form and tabs change together here, so the option shown is the one submitted.
    m_form.insert(kReset, reset);
    m_reset->setCurrent(reset ? kReset : kAdd);
}
