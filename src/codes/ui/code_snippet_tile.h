#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class LabelledCheckbox;
class QToolButton;
class TextInput;

// What a CodeSnippetTile asks of its list, each with the snippet's id.
struct CodeSnippetTileActions
{
    // Save with the text that passed the tile's check.
    std::function<void(qint64 id, QString text)> onSave;
    // "优先插入" ticked (true) or unticked; answers whether the change stands.
    std::function<QCoro::Task<bool>(qint64 id, bool first)> onFirstChange;
    std::function<void(qint64 id)> onDelete;
};

// One snippet of the code list: its text in an editable box (shown as plain text, never
// rendered), the "优先插入" box and the delete and save buttons. The box keeps what was typed
// until it is saved; the list updates only the tile's snippet (setSnippet).
class CodeSnippetTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeSnippetTile)

public:
    CodeSnippetTile(const QJsonObject &snippet, CodeSnippetTileActions actions, QWidget *parent = nullptr);

    qint64 snippetId() const { return m_id; }
    // The snippet as the list now holds it: the "优先插入" box follows its sort; the typed text stays.
    void setSnippet(const QJsonObject &snippet);

    TextInput *textInput() const { return m_text; }
    LabelledCheckbox *firstBox() const { return m_first; }
    // The text last accepted by the tile's check.
    const QString &acceptedText() const { return m_accepted; }

private:
    void save();

    qint64 m_id;
    CodeSnippetTileActions m_actions;
    TextInput *m_text = nullptr;
    LabelledCheckbox *m_first = nullptr;
    QString m_accepted;
};
