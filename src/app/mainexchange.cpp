// The exchange layer of the main window under its old names: each forwards
// to the window's DeviceLink or to an operation over it.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/busyguard.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "link/addresstext.h"

void waitOutLateAnswers(MainWindow *window, DeviceLink &link, std::uint16_t port)
{
    const int left = link.lateAnswersLeftMs(port);
    if (left <= 0)
        return;
    // Busy: a tick falling meanwhile must not start a login of its own.
    const BusyGuard busy(window);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QTimer::singleShot(left, &loop, &QEventLoop::quit);
    // Clicks and keys wait for the login, as during its own waits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

bool MainWindow::SendPacket(const QByteArray &request, std::uint16_t port, exch::PacketSlot slot)
{
    return mainLink->SendPacket(request, port, slot);
}

bool MainWindow::ReceivePacket(QByteArray *out, std::uint16_t, bool report)
{
    return mainLink->ReceivePacket(out, report);
}

bool MainWindow::PasswordDigest(QByteArray *code, const QString &password, bool send)
{
    exch::passwordDigest(*mainLink, code, password, send);
    return true;
}

bool MainWindow::QueryIP(const QString &address, QByteArray *out)
{
    unsigned char bytes[4];
    return parseIp(address, bytes) && exch::queryDevice(*mainLink, BytesToIP(bytes), scanPort, out);
}
