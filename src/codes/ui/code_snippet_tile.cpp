/*
 * Builds the editable tile for one snippet and reports what the person does through the
 * CodeSnippetTileActions callbacks. The constructor lays out the text box, the first box and the
 * buttons once, with no snippet shown (id 0); setSnippet() then binds an id, text and tick, and
 * may do so again for another snippet. Callbacks read m_id when they run, so they name the snippet
 * on show at that moment. save() is the one action that checks the text first.
 */
#include "codes/ui/code_snippet_tile.h"

#include "common/style/bordered_box.h"
#include "common/forms/form_validator.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextHeight = 104;
// The small buttons and the icons inside them.
constexpr int kButtonSize = 28;
constexpr int kButtonIconSize = 20;
} // namespace

CodeSnippetTile::CodeSnippetTile(CodeSnippetTileActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("codeSnippetTile"));
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);

    m_text = new TextInput({
        .hint = QStringLiteral("请输入代码"),
        .maxLines = 10,
        .valueCheck = [](const QString &text) -> std::optional<QString> {
            // A text of length 0 fails, while one of spaces alone passes.
            if (text.isEmpty())
                return QStringLiteral("请输入代码");
            return std::nullopt;
        },
        .onChange =
            [this](const QString &text) {
                // Until setSnippet() has bound a snippet the id is 0, and there is nothing to
                // report the edit for.
                if (m_id > 0)
                    m_actions.onEdit(m_id, text);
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
        .label = firstLabel,
        .onChange =
            [this](bool first) {
                if (m_id > 0)
                    m_actions.onFirstChange(m_id, first);
            },
        .followsEveryUpdate = true,
    });
    m_first->setObjectName(QStringLiteral("firstBox"));
    // The label ends where the save button's icon does, as far in from the tile's edge.
    auto *firstRow = new QHBoxLayout;
    // (28 - 20) / 2 = 4 pixels, the gap between a button's edge and its icon.
    firstRow->setContentsMargins(0, 0, (kButtonSize - kButtonIconSize) / 2, 0);
    firstRow->addWidget(m_first);
    side->addLayout(firstRow);
    side->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    QToolButton *remove = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("delete"), Style::redAccent),
        [this] {
            if (m_id > 0)
                m_actions.onDelete(m_id);
        },
        QStringLiteral("删除代码"), kButtonSize, kButtonIconSize);
    remove->setObjectName(QStringLiteral("deleteCodeButton"));
    buttons->addWidget(remove);
    QToolButton *saveButton = UiHelpers::smallIconButton(
        tintedSvgIcon(QStringLiteral(":/codes/icons/save.svg"), Style::indigo), [this] { save(); },
        QStringLiteral("保存"), kButtonSize, kButtonIconSize);
    saveButton->setObjectName(QStringLiteral("saveCodeButton"));
    buttons->addWidget(saveButton);
    side->addLayout(buttons);
    row->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BorderedBox(content, 1));
}

void CodeSnippetTile::setSnippet(qint64 id, const QString &text, bool first)
{
    if (id != m_id) {
        // A check that failed on the snippet shown before says nothing about this one.
        m_text->clearMark();
        // The id changes before the text, so that an edit reported while the text is being set
        // would carry the new snippet's id.
        m_id = id;
        setProperty("snippetId", id);
    }
    if (m_text->text() != text)
        m_text->setText(text);
    m_first->setValue(first);
}

// Runs the text box's own check through a validator made for this call. An empty box, or a tile
// with no snippet yet, sends nothing.
void CodeSnippetTile::save()
{
    if (m_id < 1 || !FormValidator{m_text}.validate())
        return;
    m_actions.onSave(m_id, m_text->text());
}
