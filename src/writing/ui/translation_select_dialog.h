#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DropdownSelect;
class QHBoxLayout;

// "翻译文章": which translation interface translates, from which language into which. Closes on
// "翻译" with the TranslationChoice {api_name, lan_from, lan_to}, each remembered in the settings
// (api_name, trans_from, trans_to, plain texts) as soon as it is chosen.
class TranslationSelectDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationSelectDialog)

public:
    static inline const QString interfaceKey = QStringLiteral("api_name");
    static inline const QString sourceKey = QStringLiteral("trans_from");
    static inline const QString targetKey = QStringLiteral("trans_to");

    explicit TranslationSelectDialog(QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }
    const QJsonArray &accounts() const { return m_accounts; }

private:
    QCoro::Task<> loadAccounts();
    QCoro::Task<> loadLanguages(QString name, bool isFrom);
    QCoro::Task<> chooseInterface(qsizetype index);
    void chooseLanguage(const QString &settingsKey, const QString &formKey, const QString &value);
    void submit();
    void redraw();

    QJsonObject m_form;
    QJsonArray m_accounts;
    QJsonArray m_sources;
    QJsonArray m_targets;
    int m_languagesArrived = 0;
    QWidget *m_interfaceRow = nullptr;
    QHBoxLayout *m_interfaceButtons = nullptr;
    DropdownSelect *m_source = nullptr;
    DropdownSelect *m_target = nullptr;
};
