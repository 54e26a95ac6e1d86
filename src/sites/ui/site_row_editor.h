#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class DropdownSelect;
class QToolButton;
class TextInput;
class TextLabel;

// One entry of the add-sites dialog's rows list, exactly rowHeight high: the label "网站" + n,
// the domain box with the remove button (only while the list holds two rows or more), the
// title box, the group choice and, when the dialog picks packages, the package choice. It
// reports the user's edits with its position; the dialog keeps the rows and redraws it.
class SiteRowEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteRowEditor)

public:
    static constexpr int rowHeight = 105;

    explicit SiteRowEditor(bool withPackages, QWidget *parent = nullptr);

    // Shows the row at position index (from 0).
    void showRow(int index, const QJsonObject &row, bool removable, const QJsonArray &groups,
                 const QJsonArray &packages);
    int index() const { return m_index; }

    TextInput *domainInput() const { return m_domain; }
    TextInput *titleInput() const { return m_title; }
    DropdownSelect *groupSelect() const { return m_group; }
    DropdownSelect *packageSelect() const { return m_package; }
    QToolButton *removeButton() const { return m_remove; }
    TextLabel *label() const { return m_label; }

signals:
    void domainEdited(int index, const QString &text);
    void titleEdited(int index, const QString &text);
    void groupChosen(int index, const QString &value);
    void packageChosen(int index, const QString &value);
    void removeRequested(int index);

private:
    int m_index = 0;
    TextLabel *m_label = nullptr;
    TextInput *m_domain = nullptr;
    TextInput *m_title = nullptr;
    DropdownSelect *m_group = nullptr;
    DropdownSelect *m_package = nullptr;
    QToolButton *m_remove = nullptr;
    QJsonArray m_shownGroups;
    QJsonArray m_shownPackages;
};
