// The main window's send and receive layer, the login digest step and the
// probe of a typed address.
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "dialogs/messageerr.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"
#include "link/logindigest.h"

bool MainWindow::SendPacket(const unsigned char *request, std::uint16_t port, int slot)
{
    std::fill(std::begin(receiveBuffer), std::end(receiveBuffer), 0);
    mainSocket->send(reinterpret_cast<const char *>(request), sendLength, destination, port);
    mainSocket->waitForDatagram(200, destination);
    if (slot >= 0 && slot < int(packetTimers.size())) {
        if (packetTimers[size_t(slot)] != NoTimer)
            killTimer(packetTimers[size_t(slot)]);
        packetTimers[size_t(slot)] = startTimer(100);
    }
    return true;
}

bool MainWindow::ReceivePacket(unsigned char *out, std::uint16_t, bool report)
{
    qint64 n = -1;
    if (!mainSocket->hasError()) {
        // A datagram too short to hold a frame header is no reply.
        do {
            n = mainSocket->read(reinterpret_cast<char *>(receiveBuffer), sizeof receiveBuffer, destination);
        } while (n >= 0 && n < 3);
    }
    if (n >= 3) {
        std::fill(std::begin(lastReply), std::end(lastReply), 0);
        std::memcpy(out, receiveBuffer, size_t(n));
        return true;
    }

    // No reply.
    if (strictMode)
        missCount = 51;
    if (missCount > 50) {
        stopAllTimers();
        strictMode = false;
    }
    if (report && missCount > 50) {
        showError(tr("There is no reply from tarv device.\nPlease check connection and power source."), 100, 10, 10);
        stopAllTimers();
    }
    return false;
}

bool MainWindow::receiveOrRetry(unsigned char *reply, std::uint16_t port, bool firstReport, int retryWait,
                                bool retryReport)
{
    if (ReceivePacket(reply, port, firstReport))
        return true;
    strictMode = true;
    mainSocket->waitForDatagram(retryWait, destination);
    return ReceivePacket(reply, port, retryReport);
}

bool MainWindow::PasswordDigest(unsigned char *code, const QString &password, bool send)
{
    sendLength = packet::MainLength;
    unsigned char digest[packet::DigestSize];
    loginDigest(code, password, digest);
    if (send) {
        QByteArray request = packet::makeRequest(packet::LoginResponse, packet::MainLength);
        std::memcpy(request.data() + packet::ChallengeOffset, digest, sizeof digest);
        SendPacket(reinterpret_cast<const unsigned char *>(request.constData()), packet::DevicePort, 3);
    } else {
        std::memcpy(code, digest, sizeof digest);
    }
    return true;
}

bool MainWindow::CheckDevice()
{
    sendLength = packet::MainLength;
    const QByteArray request = packet::makeRequest(packet::LoginRequest, packet::MainLength);
    mainSocket->send(request, destination, packet::DevicePort);
    mainSocket->waitForDatagram(200, destination);

    unsigned char reply[2048] = {};
    strictMode = true;
    const bool got = receiveOrRetry(reply, packet::DevicePort, false, 500, true);
    const bool challenge = got && packet::isMessage(reply, sizeof reply, packet::LoginChallenge);
    tableMode = !challenge;
    setDeviceButtons(challenge);
    return true;
}

MainWindow::LoginStep MainWindow::requestChallenge(std::uint16_t port, int firstWait, int secondWait,
                                                   unsigned char challenge[16])
{
    sendLength = packet::MainLength;
    const QByteArray request = packet::makeRequest(packet::LoginRequest, packet::MainLength);
    SendPacket(reinterpret_cast<const unsigned char *>(request.constData()), port, NoSlot);
    unsigned char reply[2048] = {};
    mainSocket->waitForDatagram(firstWait, destination);
    if (!receiveOrRetry(reply, port, false, secondWait, false))
        return LoginStep::Silent;
    if (packet::isMessage(reply, sizeof reply, packet::LoginChallenge)) {
        std::memcpy(challenge, reply + packet::ChallengeOffset, packet::ChallengeSize);
        return LoginStep::Challenge;
    }
    if (packet::isMessage(reply, sizeof reply, packet::DeviceBlocked)) {
        openRecovery(reply + packet::ChallengeOffset);
        return LoginStep::Blocked;
    }
    return LoginStep::Other;
}
