// Defaults, change of address, recovery of a blocked device and the
// developer's debug settings.
#include <QFile>

#include <cstring>
#include <memory>

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "dialogs/badpasw.h"
#include "dialogs/changeip.h"
#include "dialogs/debsettings.h"
#include "dialogs/infomes2.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace
{
// Largest payload one UDP datagram can carry over IPv4.
constexpr qint64 MaxDatagram = 65507;
} // namespace

bool MainWindow::DafaultSet()
{
    {
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        if (password.exec() != 1) {
            devicePassword.clear();
            return false;
        }
        devicePassword = password.GetPassword();
    }

    destination = currentIP;
    unsigned char challenge[packet::ChallengeSize];
    const LoginStep step = requestChallenge(packet::DevicePort, 200, 1000, challenge);
    if (step == LoginStep::Blocked)
        return false;

    unsigned char reply[packet::MainReadSize] = {};
    bool got = false;
    if (step == LoginStep::Challenge) {
        unsigned char digest[packet::ChallengeSize];
        std::memcpy(digest, challenge, sizeof digest);
        PasswordDigest(digest, devicePassword, false);
        strictMode = true;
        QByteArray request = packet::makeRequest(packet::DefaultsRequest, packet::MainLength);
        std::memcpy(request.data() + packet::ChallengeOffset, digest, sizeof digest);
        SendPacket(reinterpret_cast<const unsigned char *>(request.constData()), packet::DevicePort, NoSlot);
        mainSocket->waitForDatagram(200, destination);
        got = receiveOrRetry(reply, packet::DevicePort, false, 1000, true);
    } else if (step == LoginStep::Silent) {
        // Nothing was asked, so nothing can be confirmed: the last try only
        // tells the user that the device is silent.
        mainSocket->waitForDatagram(200, destination);
        strictMode = true;
        mainSocket->waitForDatagram(1000, destination);
        ReceivePacket(reply, packet::DevicePort, true);
    }

    if (got && packet::isMessage(reply, sizeof reply, packet::DeviceBlocked)) {
        openRecovery(reply + packet::ChallengeOffset);
        return false;
    }
    if (got && packet::isMessage(reply, sizeof reply, packet::WrongPassword)) {
        StopPacketTimers();
        showError(tr("You entered incorrect password.\nAccess denied."), 180, 30, 30);
        devicePassword.clear();
        return false;
    }
    if (got && packet::isMessage(reply, sizeof reply, packet::DefaultsDone) &&
        std::memcmp(reply + 3, packet::DefaultsDoneTail, sizeof packet::DefaultsDoneTail) == 0) {
        auto *info = new InfoMes2(this, QStringLiteral("mse"), true);
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetText(tr("Default values was set.<br>Please wait for Tarv's restart."));
        info->show();
        if (packetTimers[6] != NoTimer)
            killTimer(packetTimers[6]);
        packetTimers[6] = startTimer(3000, Qt::PreciseTimer);
        return true;
    }
    showError(tr("Error: Default values can't  be set."), 150, 10, 10);
    return false;
}

void MainWindow::defaultsRescanTick()
{
    StopPacketTimers();
    Scan();
}

bool MainWindow::IPchan()
{
    StopPacketTimers();
    auto *dialog = new ChangeIP(this, QStringLiteral("info"), true);
    dialog->L1text(addressText(currentIPBytes));
    int answer;
    {
        BusyGuard busy(this);
        answer = dialog->exec();
    }
    const std::uint32_t ip = answer == QDialog::Accepted ? dialog->NewIP() : 0;
    if (ip == 0) {
        // A refused address is reported by a message that belongs to the
        // dialog: the dialog goes when its message is closed.
        auto *message = dialog->findChild<MessageErr *>();
        if (answer == QDialog::Accepted && message && message->isVisible())
            connect(message, &QDialog::finished, dialog, &QObject::deleteLater);
        else
            delete dialog;
        return false;
    }
    delete dialog;
    SendNewIP(ip);
    return true;
}

QByteArray MainWindow::searchRequest(const QByteArray &normal)
{
    if (!packetFromFile)
        return normal;
    QFile file(packetDataFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDatagram)
        return normal;
    const QByteArray bytes = file.readAll();
    sendLength = int(bytes.size());
    return bytes;
}

void MainWindow::SendNewIP(std::uint32_t ip)
{
    missCount = 0;
    StopPacketTimers();
    IPtoBytes(ip, currentIPBytes);
    QByteArray request = packet::makeRequest(packet::ChangeIpRequest, packet::MainLength);
    std::memcpy(request.data() + 3, currentIPBytes, 4);
    sendLength = packet::MainLength;
    destination = DeviceSocket::Broadcast;
    mainSocket->send(searchRequest(request), destination, scanPort);
    sendLength = packet::MainLength;
    packetTimers[4] = startTimer(800, Qt::PreciseTimer);
}

void MainWindow::newIPRescanTick()
{
    StopPacketTimers();
    Scan();
}

void MainWindow::openRecovery(const unsigned char *key)
{
    StopPacketTimers();
    std::memcpy(keyCode, key, packet::ChallengeSize);
    BadPasw dialog(this, QStringLiteral("badpass"), true);
    dialog.SetSerialNumber(serialText, hexText(keyCode, packet::ChallengeSize));
    int answer;
    {
        BusyGuard busy(this);
        answer = dialog.exec();
    }
    if (answer == 1)
        SendRecovery(dialog.GetSequence());
}

bool MainWindow::SendRecovery(const QString &sequence)
{
    destination = currentIP;
    unsigned char code[16];
    recoveryCode(sequence, code);
    QByteArray request = packet::makeRequest(packet::RecoveryRequest, packet::MainLength);
    std::memcpy(request.data() + 3, code, sizeof code);
    sendLength = packet::MainLength;
    SendPacket(reinterpret_cast<const unsigned char *>(request.constData()), packet::DevicePort, NoSlot);

    unsigned char reply[packet::MainReadSize] = {};
    const bool got = receiveOrRetry(reply, packet::DevicePort, true, 1000, true);
    if (got && packet::isMessage(reply, sizeof reply, packet::RecoveryDone)) {
        auto *info = new InfoMes2(this, QStringLiteral("imse"), true);
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetText(
            tr("<font color=\"#0000aa\">Tarv device is now unblocked.\nPlease wait for Tarv's restart.</font>"));
        info->show();
        return true;
    }
    if (got && packet::isMessage(reply, sizeof reply, packet::RecoveryRefused)) {
        showError(tr("You entered wrong recovery seqvence.\nTarv device is still blocked."), 150, 10, 10);
        return false;
    }
    return true;
}

bool MainWindow::DebugSettings()
{
    StopPacketTimers();
    auto dialog = std::make_unique<DebSettings>(this, QStringLiteral("deb"), true);
    int answer;
    {
        BusyGuard busy(this);
        answer = dialog->exec();
    }
    if (answer == 1) {
        currentIP = dialog->getSendIp();
        scanPort = dialog->getScanPort();
        passwordCheckPort = dialog->getPassPort();
        packetFromFile = dialog->isFromFile();
        if (packetFromFile)
            packetDataFile = dialog->getDataFile();
        IPtoBytes(currentIP, currentIPBytes);
    }
    return currentIP != 0;
}
