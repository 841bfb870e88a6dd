// The conversion helper's batch progress in the kit's progress dialog.
#pragma once

#include "utils/tc_helper.h"

// Opens the kit's progress dialog (translated `title`, the bar and the status line following
// `helper`'s totalProgress and progressTitle) in the current window's overlay host.
std::unique_ptr<TcProgressDialog> openTcProgressDialog(TcHelper& helper, const QString& title);
