/*
 * Builds one two-line form row once, then refills it in place from a JSON row object. Edits only
 * travel outwards: a box's callback emits a signal with the current m_index, and the resulting
 * values come back through showRow, so showRow has to run before the reported position means
 * anything. showRow compares before it writes to a box or a choice list, which makes it cheap and
 * harmless to call again after every edit.
 */
#include "sites/ui/site_row_editor.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/ui/sites_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
constexpr int kLabelWidth = 70;
constexpr int kChoiceWidth = 120;
const QMargins kBoxPadding{12, 10, 12, 10};

// Gives an id the text form that DropdownSelect::value() is compared with, so a JSON 3 becomes
// "3".
QString idText(const QJsonValue &value)
{
    return QString::number(JsonRead::integer(value, 0));
}
} // namespace

SiteRowEditor::SiteRowEditor(bool withPackages, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("siteRowEditor"));
    // The two lines share what the margins and the gap leave of the height: 105 - 4 - 4 - 8 = 89
    // pixels.
    setFixedHeight(rowHeight);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    m_label = DialogParts::fieldLabel(QString(), kLabelWidth);
    m_label->setObjectName(QStringLiteral("siteRowLabel"));
    grid->addWidget(m_label, 0, 0);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // The callbacks read m_index when they fire, not when they are built, so a row moved to
    // another position reports the new one without being rebuilt.
    m_domain = new TextInput({
        .hint = QStringLiteral("输入网站域名,多个域名用;隔开"),
        .onChange = [this](const QString &text) { emit domainEdited(m_index, text); },
        .padding = kBoxPadding,
    });
    m_domain->setObjectName(QStringLiteral("domainInput"));
    first->addWidget(m_domain, 1);
    m_remove = UiHelpers::smallIconButton(
        sitesIcon(QStringLiteral("remove_row"), Style::grey), [this] { emit removeRequested(m_index); }, {},
        0, 20);
    m_remove->setObjectName(QStringLiteral("removeRowButton"));
    first->addWidget(m_remove, 0, Qt::AlignVCenter);
    grid->addLayout(first, 0, 1);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_title = new TextInput({
        .hint = QStringLiteral("网站标题-副标题，用-隔开"),
        .onChange = [this](const QString &text) { emit titleEdited(m_index, text); },
        .padding = kBoxPadding,
    });
    m_title->setObjectName(QStringLiteral("titleInput"));
    second->addWidget(m_title, 1);
    m_group = new DropdownSelect({
        .hint = QStringLiteral("默认分组"),
        .onChange = [this](const QString &value) { emit groupChosen(m_index, value); },
    });
    m_group->setObjectName(QStringLiteral("groupSelect"));
    m_group->setFixedWidth(kChoiceWidth);
    second->addWidget(m_group);
    // Without packages m_package stays null: packageSelect() then returns null, and showRow has to
    // test the pointer before using it.
    if (withPackages) {
        m_package = new DropdownSelect({
            .hint = QStringLiteral("主题站包"),
            .onChange = [this](const QString &value) { emit packageChosen(m_index, value); },
        });
        m_package->setObjectName(QStringLiteral("packageSelect"));
        m_package->setFixedWidth(kChoiceWidth);
        second->addWidget(m_package);
    }
    grid->addLayout(second, 1, 1);
    // The column with the boxes takes all the spare width, so the label column does not grow with
    // the dialog.
    grid->setColumnStretch(1, 1);
}

void SiteRowEditor::showRow(int index, const QJsonObject &row, bool removable, const QJsonArray &groups,
                            const QJsonArray &packages)
{
    // Set before any box is written, so that whatever is emitted from here on carries the new
    // position.
    m_index = index;
    setObjectName(QStringLiteral("siteRow") + QString::number(index));
    m_label->setText(QStringLiteral("网站") + QString::number(index + 1));
    // The boxes hold what the row holds; text typed into them is in the row already, so the
    // user's text and cursor stay as they are.
    const QString domain = JsonRead::text(row.value(QStringLiteral("domain")));
    if (m_domain->text() != domain)
        m_domain->setText(domain);
    const QString title = JsonRead::text(row.value(QStringLiteral("title")));
    if (m_title->text() != title)
        m_title->setText(title);
    m_remove->setVisible(removable);
    // The choice lists are rebuilt only when their entries changed (a redraw may run while a
    // list reports the user's choice).
    const QString gid = idText(row.value(QStringLiteral("gid")));
    // setEntries takes the selected id along with the entries, so this branch needs no separate
    // look at the value. On a first call with an empty list the two arrays are already equal, and
    // only the value is compared.
    if (groups != m_shownGroups) {
        m_shownGroups = groups;
        m_group->setEntries(groups, gid);
    } else if (m_group->value() != gid) {
        m_group->setSelectedValue(gid);
    }
    if (m_package) {
        // The package is a nested object, unlike gid, which sits directly in the row; the same
        // object also supplies the name for the tool tip.
        const QJsonObject pack = JsonRead::object(row.value(QStringLiteral("app_pack")));
        const QString packId = idText(pack.value(QStringLiteral("id")));
        if (packages != m_shownPackages) {
            m_shownPackages = packages;
            m_package->setEntries(packages, packId);
        } else if (m_package->value() != packId) {
            m_package->setSelectedValue(packId);
        }
        // Outside the comparisons above, because the name can differ while the id stays the same.
        m_package->setToolTip(UiHelpers::plainToolTip(JsonRead::text(pack.value(QStringLiteral("name")))));
    }
}
