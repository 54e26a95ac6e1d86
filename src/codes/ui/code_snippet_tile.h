#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class LabelledCheckbox;
class TextInput;

// What a CodeSnippetTile asks of its list, each with the id of the snippet it shows at that
// moment.
struct CodeSnippetTileActions
{
    // The text as it stands after each edit by the person.
    std::function<void(qint64 id, QString text)> onEdit;
    // Save with the text that passed the tile's check.
    std::function<void(qint64 id, QString text)> onSave;
    // "优先插入" ticked (true) or unticked; the box shows it at once and the list shows the
    // outcome when it knows it.
    std::function<void(qint64 id, bool first)> onFirstChange;
    std::function<void(qint64 id)> onDelete;
};

// One snippet of the code list: its text in an editable box (shown as plain text, never
// rendered), the "优先插入" box and the delete and save buttons. The tile is made once and shows
// whichever snippet the list binds it to (setSnippet); it keeps nothing of a snippet it no longer
// shows: what is typed goes to the list at every edit, which gives it back at the next bind.
class CodeSnippetTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeSnippetTile)

public:
    explicit CodeSnippetTile(CodeSnippetTileActions actions, QWidget *parent = nullptr);

    qint64 snippetId() const { return m_id; }
    // Shows the snippet with that id: the text in its box (as typed or as saved) and whether
    // "优先插入" is ticked. Shown again for the same snippet, the box keeps its cursor when
    // the text is unchanged.
    void setSnippet(qint64 id, const QString &text, bool first);

    TextInput *textInput() const { return m_text; }
    LabelledCheckbox *firstBox() const { return m_first; }

private:
    void save();

    qint64 m_id = 0;
    CodeSnippetTileActions m_actions;
    TextInput *m_text = nullptr;
    LabelledCheckbox *m_first = nullptr;
};
