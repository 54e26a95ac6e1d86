#pragma once

#include "codes/code_insert_options.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>

class LabelledCheckbox;
class NumberStepper;
class QStackedWidget;
class TileGrid;

// Which code library groups to draw snippets from when snippets go into article bodies, and how
// densely ("插入代码"). Starts from the default options at every opening; a group tile's tap
// toggles its group, its box ticks or unticks it, in the order of the picks. "插入" closes with
// the options (CodeInsertOptions as a map) and never refuses; the close button returns nothing.
class CodeInsertDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeInsertDialog)

public:
    explicit CodeInsertDialog(QWidget *parent = nullptr);

    const CodeInsertOptions &options() const { return m_options; }
    const QJsonArray &groups() const { return m_groups; }
    TileGrid *grid() const { return m_grid; }
    NumberStepper *everyStepper() const { return m_every; }
    NumberStepper *maxStepper() const { return m_max; }

private:
    QCoro::Task<> load();
    void insert();
    void toggle(qint64 id);
    void choose(qint64 id, bool chosen);
    QWidget *makeTile(const QJsonObject &group);
    void redrawGroups();
    void redrawChoices();

    CodeInsertOptions m_options;
    QJsonArray m_groups;
    QHash<qint64, LabelledCheckbox *> m_boxes;
    QStackedWidget *m_groupArea = nullptr;
    TileGrid *m_grid = nullptr;
    NumberStepper *m_every = nullptr;
    NumberStepper *m_max = nullptr;
};
