#include "codes/ui/code_snippet_tile.h"

#include "base/json_read.h"
#include "codes/code_library_requests.h"
#include "common/bordered_box.h"
#include "common/form_validator.h"
#include "common/icons.h"
#include "common/labelled_checkbox.h"
#include "common/record_list.h"
#include "common/style.h"
#include "common/text_input.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextHeight = 104;

bool isFirst(const QJsonObject &snippet)
{
    return JsonRead::integer(snippet.value(QStringLiteral("sort")), 0) == CodeSnippets::firstSort;
}
} // namespace

CodeSnippetTile::CodeSnippetTile(const QJsonObject &snippet, CodeSnippetTileActions actions, QWidget *parent)
    : QWidget(parent), m_id(RecordList::idOf(snippet)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("codeSnippetTile"));
    setProperty("snippetId", m_id);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);

    m_text = new TextInput({
        .hint = QStringLiteral("请输入代码"),
        .initialText = JsonRead::text(snippet.value(QStringLiteral("content"))),
        .maxLines = 10,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("请输入代码");
            m_accepted = text;
            return std::nullopt;
        },
        .fontSize = 13,
        .padding = QMargins(10, 8, 10, 8),
        .boxed = true,
        .boxHeight = kTextHeight,
    });
    m_text->setObjectName(QStringLiteral("codeTextInput"));
    row->addWidget(m_text, 1);

    auto *side = new QVBoxLayout;
    side->setSpacing(8);
    TextLabel *firstLabel = UiHelpers::plainText(QStringLiteral("优先插入"), {}, 1, Style::text87);
    m_first = new LabelledCheckbox({
        .value = isFirst(snippet),
        .label = firstLabel,
        .onChangeAsync = [this](bool first) { return m_actions.onFirstChange(m_id, first); },
    });
    m_first->setObjectName(QStringLiteral("firstBox"));
    side->addWidget(m_first);
    side->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    QToolButton *remove = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("delete"), Style::redAccent), [this] { m_actions.onDelete(m_id); },
        QStringLiteral("删除代码"), 28, 20);
    remove->setObjectName(QStringLiteral("deleteCodeButton"));
    buttons->addWidget(remove);
    QToolButton *saveButton = UiHelpers::smallIconButton(
        tintedSvgIcon(QStringLiteral(":/codes/icons/save.svg"), Style::indigo), [this] { save(); }, QStringLiteral("保存"), 28, 20);
    saveButton->setObjectName(QStringLiteral("saveCodeButton"));
    buttons->addWidget(saveButton);
    side->addLayout(buttons);
    row->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BorderedBox(content, 1));
}

void CodeSnippetTile::setSnippet(const QJsonObject &snippet)
{
    m_first->setValue(isFirst(snippet));
}

void CodeSnippetTile::save()
{
    if (!FormValidator{m_text}.validate())
        return;
    m_actions.onSave(m_id, m_accepted);
}
