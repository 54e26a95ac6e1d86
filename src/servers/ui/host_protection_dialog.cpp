/*
 * Edits one server's protection settings through a single JSON map, m_protection, which opened()
 * fills from the record before the widgets are built. Each widget starts from that map and writes
 * back to it under its own key: check boxes through setFlag(), which then redraws the boxes, and
 * figures and ports through their value checks. submit() runs those checks first, so that typed
 * text has reached the map, then checks the scope, sends a copy and hands the same copy to
 * m_onSet. Nothing goes back into the caller's record from here; the caller does that in its
 * callback.
 */
#include "servers/ui/host_protection_dialog.h"

#include "base/json_read.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/forms/number_stepper.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/host_protection_form.h"
#include "servers/host_requests.h"
#include "common/dialogs/dialog_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kStatus = QStringLiteral("status");
const QString kCc = QStringLiteral("cc");
const QString kScan = QStringLiteral("scan");
const QString kOldSites = QStringLiteral("web_old");
const QString kNewSites = QStringLiteral("web_new");

// The map as the dialog shows and sends it: defaults for zero figures and empty ports, and
// every flag a boolean.
QJsonObject opened(const QJsonObject &host)
{
    // The defaults go in first and the five flags after them, so a flag the record lacks is
    // present as false in the map that is shown and sent.
    QJsonObject protection = HostProtectionForm::withDefaults(HostProtectionForm::of(host));
    for (const QString &key : {kStatus, kCc, kScan, kOldSites, kNewSites})
        protection.insert(key, JsonRead::boolean(protection.value(key), false));
    return protection;
}

TextLabel *gridLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextRole(QStringLiteral("fieldLabel"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    return label;
}

TextLabel *unit(const QString &text)
{
    // A fixed width keeps the number fields of all rows equally wide, whichever unit stands beside
    // them. The spacing in the port row counts on these 16 pixels.
    TextLabel *label = UiHelpers::plainText(text, {}, 1);
    label->setFixedWidth(16);
    return label;
}
} // namespace

// m_protection must be filled before the body runs, because stepper() and portInput() read their
// initial texts from it. A record without an id gives m_hostId 0.
HostProtectionDialog::HostProtectionDialog(const QJsonObject &host,
                                           std::function<void(const QJsonObject &)> onSet, QWidget *parent)
    : DialogLayer(parent), m_hostId(JsonRead::integer(host.value(QStringLiteral("id")), 0)),
      m_protection(opened(host)), m_onSet(std::move(onSet))
{
    setObjectName(QStringLiteral("hostProtectionDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextLabel *server = UiHelpers::smallWrapText(HostProtectionForm::serverTitle(host), {}, 1);
    server->setObjectName(QStringLiteral("serverTitle"));
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("Fail2ban-批量设置"), server));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("hostProtectionContent"));
    content->setFixedWidth(600);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(10);
    outer->addWidget(content);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 90);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    int row = 0;

    auto *status = new QHBoxLayout;
    status->setSpacing(24);
    // Two boxes share the one status flag, and the second stores the opposite of its own value.
    // Ticking "停止" passes true, so status becomes false and redraw() clears "开启"; clearing "开启"
    // also stores false and ticks "停止". One of the two is thus ticked after each change.
    m_on = checkbox(QStringLiteral("开启"), QStringLiteral("statusOnBox"),
                    [this](bool value) { setFlag(kStatus, value); });
    m_off = checkbox(QStringLiteral("停止"), QStringLiteral("statusOffBox"),
                     [this](bool value) { setFlag(kStatus, !value); });
    status->addWidget(m_on);
    status->addWidget(m_off);
    status->addStretch(1);
    grid->addWidget(gridLabel(QStringLiteral("服务状态")), row, 0, Qt::AlignVCenter);
    grid->addLayout(status, row++, 1, 1, 2);

    TextLabel *ccHeading = UiHelpers::boldText(QStringLiteral("简单防CC"));
    TextLabel *scanHeading = UiHelpers::boldText(QStringLiteral("防止站点扫描SCAN"));
    grid->addWidget(ccHeading, row, 1);
    grid->addWidget(scanHeading, row++, 2);

    // Adds one grid row with the same figure for both rules, CC in column 1 and SCAN in column 2,
    // under their headings. It captures grid and row by reference and moves row on, so the order
    // of the calls below is the order on screen.
    const auto figureRow = [&](const QString &label, const char *ccKey, const QString &ccHint,
                               const char *scanKey, const QString &scanHint, const QString &unitText) {
        grid->addWidget(gridLabel(label), row, 0, Qt::AlignVCenter);
        for (const auto &[key, hint, columnIndex] :
             {std::tuple{ccKey, ccHint, 1}, std::tuple{scanKey, scanHint, 2}}) {
            auto *cell = new QHBoxLayout;
            cell->setSpacing(6);
            cell->addWidget(stepper(QLatin1String(key), hint), 1);
            // unit() is called for each cell, since a widget can sit in only one layout.
            cell->addWidget(unit(unitText), 0, Qt::AlignVCenter);
            grid->addLayout(cell, row, columnIndex);
        }
        ++row;
    };
    figureRow(QStringLiteral("最大重试次数"), "cc_max_try", QStringLiteral("CC最大重试次数"), "scan_max_try",
              QStringLiteral("SCAN最大重试次数"), QStringLiteral("次"));
    figureRow(QStringLiteral("周期"), "cc_find_time", QStringLiteral("输入CC周期，单位秒"), "scan_find_time",
              QStringLiteral("输入SCAN周期，单位秒"), QStringLiteral("秒"));
    figureRow(QStringLiteral("禁止时间"), "cc_band_time", QStringLiteral("输入CC禁止时间，单位秒"),
              "scan_band_time", QStringLiteral("输入SCAN禁止时间，单位秒"), QStringLiteral("秒"));

    // Ports are free text without a unit, so this row is built apart from figureRow, with the same
    // columns.
    grid->addWidget(gridLabel(QStringLiteral("端口")), row, 0, Qt::AlignVCenter);
    for (const auto &[key, hint, columnIndex] :
         {std::tuple{"cc_port", QStringLiteral("监听的CC端口：80,443"), 1},
          std::tuple{"scan_port", QStringLiteral("监听的SCAN端口：80,443"), 2}}) {
        auto *cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(portInput(QLatin1String(key), hint), 1);
        // 22 is the 6 of spacing plus the 16 of a unit label, which the port row lacks. The port
        // fields therefore end in line with the number fields above; change this together with
        // unit().
        cell->addSpacing(22);
        grid->addLayout(cell, row, columnIndex);
    }
    ++row;

    auto *modes = new QHBoxLayout;
    modes->setSpacing(24);
    // The two modes are independent flags, unlike the pair for the status: both, one or neither
    // can be on.
    m_cc = checkbox(QStringLiteral("简单防CC"), QStringLiteral("ccBox"),
                    [this](bool value) { setFlag(kCc, value); });
    m_scan = checkbox(QStringLiteral("防止站点扫描"), QStringLiteral("scanBox"),
                      [this](bool value) { setFlag(kScan, value); });
    modes->addWidget(m_cc);
    modes->addWidget(m_scan);
    modes->addStretch(1);
    grid->addWidget(gridLabel(QStringLiteral("保护模式")), row, 0, Qt::AlignVCenter);
    grid->addLayout(modes, row++, 1, 1, 2);

    auto *scope = new QHBoxLayout;
    scope->setSpacing(24);
    m_oldSites = checkbox(QStringLiteral("已有站点"), QStringLiteral("oldSitesBox"),
                          [this](bool value) { setFlag(kOldSites, value); });
    m_newSites = checkbox(QStringLiteral("新站自动应用当前配置"), QStringLiteral("newSitesBox"),
                          [this](bool value) { setFlag(kNewSites, value); });
    scope->addWidget(m_oldSites);
    scope->addWidget(m_newSites);
    scope->addStretch(1);
    grid->addWidget(gridLabel(QStringLiteral("适用范围")), row, 0, Qt::AlignVCenter);
    grid->addLayout(scope, row++, 1, 1, 2);
    column->addLayout(grid);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    // Closing drops the edits not yet sent, as they live only in this dialog's map.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *run = DialogParts::actionButton(QStringLiteral("执行"), QStringLiteral("primary"),
                                                 QStringLiteral("submitButton"));
    connect(run, &QPushButton::clicked, this, &HostProtectionDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, run}));
    // Has to come last: redraw() uses all six boxes, and they get their first state here because
    // checkbox() sets none.
    redraw();
}

// Builds a box without a value. Its state comes from redraw(), so that the map stays the one
// source of what the boxes show.
LabelledCheckbox *HostProtectionDialog::checkbox(const QString &label, const QString &objectName,
                                                 std::function<void(bool)> onChange)
{
    TextLabel *text = UiHelpers::plainText(label, {}, 1, Style::text87);
    auto *box = new LabelledCheckbox({.label = text, .onChange = std::move(onChange)});
    box->setObjectName(objectName);
    return box;
}

NumberStepper *HostProtectionDialog::stepper(const QString &key, const QString &hint)
{
    // The value goes into the map at every check and after every arrow step.
    auto *field = new NumberStepper({
        .hint = hint,
        .initialText = JsonRead::text(m_protection.value(key)),
        .minimum = 1,
        .valueCheck = [this, key](qint64 value) -> std::optional<QString> {
            // The check serves to store the figure and never refuses one; the lower limit of 1 is
            // left to the stepper's minimum. With 5 typed for "cc_max_try", validation calls this
            // with 5 and the map holds 5 before it is sent.
            m_protection.insert(key, value);
            return std::nullopt;
        },
        .onChange = [this, key](qint64 value) { m_protection.insert(key, value); },
    });
    field->setObjectName(key + QStringLiteral("Input"));
    // submit() validates the fields in this list. A stepper left out of it would miss the check
    // that stores its typed figure before sending.
    m_steppers.append(field);
    return field;
}

TextInput *HostProtectionDialog::portInput(const QString &key, const QString &hint)
{
    // There is no onChange here, so a port text reaches the map when its check runs. The check
    // tests first and stores second: a refused text leaves the last accepted one in the map, and
    // an accepted one such as "80,443" is stored whole, as a string.
    auto *field = new TextInput({
        .hint = hint,
        .initialText = JsonRead::text(m_protection.value(key)),
        .valueCheck = [this, key](const QString &text) -> std::optional<QString> {
            const QString refusal = HostProtectionForm::checkPorts(text);
            if (!refusal.isEmpty())
                return refusal;
            m_protection.insert(key, text);
            return std::nullopt;
        },
        .padding = QMargins(12, 9, 12, 9),
    });
    field->setObjectName(key + QStringLiteral("Input"));
    // Listed for submit(), for the same reason as the steppers.
    m_ports.append(field);
    return field;
}

// The map is changed before the redraw, because redraw() reads the flags back from it.
void HostProtectionDialog::setFlag(const QString &key, bool value)
{
    m_protection.insert(key, value);
    redraw();
}

// Sets the boxes alone and leaves figures and ports untouched, so ticking a box does not disturb
// text that is still being typed.
void HostProtectionDialog::redraw()
{
    const bool on = JsonRead::boolean(m_protection.value(kStatus), false);
    m_on->setValue(on);
    m_off->setValue(!on);
    m_cc->setValue(JsonRead::boolean(m_protection.value(kCc), false));
    m_scan->setValue(JsonRead::boolean(m_protection.value(kScan), false));
    m_oldSites->setValue(JsonRead::boolean(m_protection.value(kOldSites), false));
    m_newSites->setValue(JsonRead::boolean(m_protection.value(kNewSites), false));
}

QCoro::Task<> HostProtectionDialog::submit()
{
    // The dialog can be closed and deleted while the request runs. After the co_await no member
    // may be used until this pointer has been tested.
    QPointer self(this);
    FormValidator validator;
    for (NumberStepper *field : std::as_const(m_steppers))
        validator.addField(field);
    for (TextInput *field : std::as_const(m_ports))
        validator.addField(field);
    // Validation also moves the typed values into m_protection, so it has to come before the map
    // is checked and copied. If it fails nothing is sent, though fields that passed may already
    // have stored their values.
    if (!validator.validate())
        co_return;
    // Tests the choice of rules and websites across the map as a whole, which no single field can
    // do. An empty string means accepted.
    if (const QString refusal = HostProtectionForm::checkScope(m_protection); !refusal.isEmpty()) {
        showInfoToast(refusal);
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("正在设置防爆破"));
    // A copy, because the dialog stays usable during the request: later edits change m_protection
    // but not what m_onSet receives.
    const QJsonObject sent = m_protection;
    const BackendReply reply = co_await setHostConfig(m_hostId, sent);
    if (!self)
        co_return;
    // On failure the dialog and its edits stay as they are, so the user can try again, and m_onSet
    // is not called.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    showSuccessToast(QStringLiteral("防爆破设置成功"));
    // The callback is optional; the constructor's default is an empty function, and calling that
    // would throw.
    if (m_onSet)
        m_onSet(sent);
}

// Host and callback are taken by value so that they belong to the coroutine and not to a caller
// that may have gone.
QCoro::Task<> setHostProtection(QObject *context, QJsonObject host,
                                std::function<void(const QJsonObject &)> onSet)
{
    auto *dialog = new HostProtectionDialog(host, std::move(onSet));
    // The dialog is the receiver of this connection, so Qt removes it if the dialog goes first and
    // the lambda never meets a deleted dialog. Without a context the dialog stays until it is
    // closed in another way.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    co_await showDialog(dialog);
}
