// The exchange layer of the main window under its old names: each forwards
// to the window's DeviceLink or to an operation over it. (The wait for late
// answers before a login is in latewait.cpp.)
#include "app/mainwindow.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "link/addresstext.h"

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
