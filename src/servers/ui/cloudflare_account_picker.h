#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

// The Cloudflare account picker with its quick-add form: searches the accounts (failure: info
// toast, nothing), opens the list dialog ("选择Cloudflare", or "设置Cloudflare" with the add form
// when there is no account), preselects `preselected`; the chosen or newly saved account id
// above 0, or nothing. `owner` is the dialog or screen that asked; when it is gone or hidden
// before the list opens, or after it closed, nothing opens and nothing is returned. When given,
// listOpened is set to whether the list dialog was shown (a failed search leaves it false).
QCoro::Task<std::optional<qint64>> pickCloudflareAccount(QPointer<QWidget> owner, QJsonValue preselected = {},
                                                         std::shared_ptr<bool> listOpened = {});
