#include "sites/ui/https_choice_dialog.h"

// Until the dialog itself is built, nothing is chosen.
QCoro::Task<std::optional<qint64>> openHttpsChoiceDialog(bool, qint64)
{
    co_return std::nullopt;
}
