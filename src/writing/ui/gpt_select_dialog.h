#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class DropdownSelect;

// "选择GPT": which text account an AI action uses. Opens on the remembered account when it is
// still configured; picking an account that is not configured opens the account dialog on it
// first. "提交" closes with {"api_id": id}; an id of 0 is refused with "请选择GPT".
class GptSelectDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GptSelectDialog)

public:
    explicit GptSelectDialog(QWidget *parent = nullptr);

    qint64 apiId() const { return m_apiId; }
    const QJsonArray &choices() const { return m_choices; }

private:
    QCoro::Task<> load();
    QCoro::Task<> choose(QString value);
    void submit();
    void redraw();

    qint64 m_apiId = 0;
    QJsonArray m_choices;
    DropdownSelect *m_choice = nullptr;
};
