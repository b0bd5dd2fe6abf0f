// Defaults, change of address, recovery of a blocked device and the
// developer's debug settings: the dialogs around each operation and what
// the window shows of its outcome.
#include <QFile>
#include <QTableWidget>

#include <memory>

#include "app/busyguard.h"
#include "app/firmwareupload.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "dialogs/changeip.h"
#include "dialogs/debsettings.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "exchange/devicecontrol.h"
#include "exchange/digestrecord.h"
#include "exchange/recovery.h"
#include "link/addresstext.h"
#include "link/broadcastlinks.h"
#include "link/devicepacket.h"
#include "link/safefile.h"

bool MainWindow::DafaultSet()
{
    if (!requireDevice())
        return false;
    {
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        if (password.exec() != 1) {
            devicePassword.clear();
            return false;
        }
        devicePassword = password.GetPassword();
    }
    if (!maySendPassword())
        return false;
    // A running upload ends now, and says where it stopped: the device
    // restarts after the defaults, and the rest of the upload would go into
    // its restart. Not before: Default cancelled sends nothing.
    if (m_firmware)
        m_firmware->stopPump();

    // A window closed meanwhile takes the command with it: no reset then.
    if (!waitOutLateAnswers(this, *mainLink, packet::DevicePort))
        return false;
    const exch::DigestRecord::Allowance once(*m_digests, currentIP);
    const exch::Outcome outcome = exch::restoreDefaults(*mainLink, currentIP, devicePassword);
    switch (outcome.status) {
    case exch::Status::Done: {
        auto *info = new InfoMes2(this, QStringLiteral("mse"), true);
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetText(tr("Default values was set.<br>Please wait for Tarv's restart."));
        info->show();
        mainLink->startPacketTimer(exch::PacketSlot::DefaultsRescan, 3000);
        return true;
    }
    case exch::Status::Blocked:
        openRecovery(outcome.data);
        return false;
    case exch::Status::WrongPassword:
        passwordRefused();
        return false;
    case exch::Status::NotDevice:
    case exch::Status::Refused:
    case exch::Status::NoReply:
        break;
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
    stopPacketTimersButUpload();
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
    // Worked out once: a link that goes while the question is open must
    // not turn into another one, or into the routing table's choice.
    const int link = currentDeviceLink();
    if (linkToSendBy(link) < 0) {
        showLinkGone();
        return false;
    }
    if (!confirmChangeForAll(ip, link))
        return false;
    return SendNewIP(ip, link);
}

int MainWindow::currentDeviceLink() const
{
    // A listed device is reached on the link its answer came in on (the
    // selected row first, as for the serial number); a typed one on the
    // link the system routes it to.
    const exch::DeviceRow *known = nullptr;
    const int current = MainTable->currentRow();
    if (current >= 0 && current < exch::SearchRows && m_rows[std::size_t(current)].ip == currentIP)
        known = &m_rows[std::size_t(current)];
    for (const exch::DeviceRow &row : m_rows)
        if (!known && !row.empty() && row.ip == currentIP)
            known = &row;
    // A link that has gone since the search (or is down) stays the
    // device's link: the send finds out where that leaves the request.
    if (known)
        return carriesNoBroadcast(known->link) ? 0 : known->link;
    return broadcastLinkToward(currentIP);
}

int MainWindow::linkToSendBy(int link) const
{
    if (link <= 0 || isBroadcastLink(link))
        return link;
    // The link is gone: pulled cable, unplugged adapter, or one made again
    // under a new index. The device is still reached by a link whose
    // network holds its address, if there is one; never by whatever the
    // routing table picks, where other devices would take the address.
    const int holding = broadcastLinkHolding(currentIP);
    return holding > 0 ? holding : -1;
}

void MainWindow::showLinkGone()
{
    // Nothing was sent and nothing on the network changed: no search
    // follows, and whatever runs (an upload, monitoring) goes on.
    auto *box = findChild<MessageErr *>(QStringLiteral("notsent"), Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new MessageErr(this, QStringLiteral("notsent"), true);
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->ShowText(tr("The network link to Tarv device %1 is gone.\nThe new IP address was not sent.\n"
                     "Please check connection and search again.")
                      .arg(addressText(currentIP)),
                  OutcomeTexts::failureColour());
    box->show();
}

bool MainWindow::confirmChangeForAll(std::uint32_t ip, int link)
{
    // The request names no device: every device that hears the broadcast
    // takes the address. With one device listed on the link it goes out of
    // that is the one the user means; with more, they would all end up on
    // the same address. Without a link of its own it may reach them all.
    int listed = 0;
    for (const exch::DeviceRow &row : m_rows)
        if (!row.empty() && (link == 0 || row.link == link))
            ++listed;
    if (listed < 2)
        return true;
    InfoMessage question(this, QStringLiteral("infomess"), true);
    question.showText(tr("The last search listed %1 Tarv devices.\n"
                         "Every device that hears this request takes the address %2,\n"
                         "not only the selected one.\n"
                         "Do you want to send it?")
                          .arg(listed)
                          .arg(addressText(ip)),
                      QColor(0, 0, 140));
    BusyGuard busy(this);
    return question.exec() == 1;
}

QByteArray MainWindow::developerRequest() const
{
    if (!packetFromFile)
        return QByteArray();
    // Only a regular file: a FIFO would hold the window until someone wrote to it.
    QFile file;
    if (!openRegularFile(file, packetDataFile, QIODevice::ReadOnly) || file.size() > packet::MaxDatagram)
        return QByteArray();
    return file.read(packet::MaxDatagram);
}

bool MainWindow::SendNewIP(std::uint32_t ip)
{
    return SendNewIP(ip, currentDeviceLink());
}

bool MainWindow::SendNewIP(std::uint32_t ip, int deviceLink)
{
    const int link = linkToSendBy(deviceLink);
    if (link < 0) {
        showLinkGone();
        return false;
    }
    // The next change dialog shows the new address as the old one; the
    // current device stays as it is until the search lists it again.
    IPtoBytes(ip, currentIPBytes);
    // A running upload ends here, and says so.
    StopPacketTimers();
    const bool sent = exch::sendNewAddress(*mainLink, ip, scanPort, developerRequest(), link);
    if (!sent)
        showAddressNotSent(mainLink->lastSendError());
    // The search runs either way: it shows where the devices are now.
    mainLink->startPacketTimer(exch::PacketSlot::NewAddressRescan, 800);
    return sent;
}

void MainWindow::showAddressNotSent(const QString &reason)
{
    // A box of its own: the search that follows may fill the shared one
    // with its own message, and this one must still be read.
    auto *box = findChild<MessageErr *>(QStringLiteral("notsent"), Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new MessageErr(this, QStringLiteral("notsent"), true);
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->ShowText(tr("The new IP address could not be sent: %1.\nNo Tarv device has changed its address.")
                      .arg(reason.isEmpty() ? tr("unknown error") : reason),
                  OutcomeTexts::failureColour());
    box->show();
}

void MainWindow::newIPRescanTick()
{
    StopPacketTimers();
    Scan();
}

bool MainWindow::openRecovery(const QByteArray &key)
{
    StopPacketTimers();
    keyCode = key.left(packet::ChallengeSize);
    const QString serial = serialText();
    std::optional<QString> sequence;
    {
        BusyGuard busy(this);
        // Never another device's serial number: the user would ask for a
        // sequence that cannot work.
        sequence = OutcomeTexts::askRecoverySequence(this, serial.isEmpty() ? tr("unknown") : serial, keyCode);
    }
    if (!sequence)
        return false;
    SendRecovery(*sequence);
    return true;
}

bool MainWindow::SendRecovery(const QString &sequence)
{
    if (!requireDevice())
        return true;
    const exch::Outcome outcome = exch::sendRecovery(*mainLink, currentIP, sequence);
    if (outcome.ok()) {
        OutcomeTexts::showUnblocked(this);
        return true;
    }
    if (outcome.status == exch::Status::WrongPassword) {
        OutcomeTexts::showWrongRecoverySequence(mainError);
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
