#include "app/latewait.h"

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "dialogs/latewait.h"

bool waitOutLateAnswers(MainWindow *window, DeviceLink &link, std::uint16_t port, QWidget *watched)
{
    // Busy: a tick falling meanwhile waits for the login (see BusyGuard).
    const BusyGuard busy(window, BusyGuard::LateWait);
    return waitForLateAnswers(link, port, {window, watched});
}
