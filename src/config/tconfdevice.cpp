// The editor's exchanges with its device: the configuration write, the
// recovery of a blocked device and the two device logs. Each runs as an
// operation over the editor's own link; what the editor does here is show
// the outcome.
#include <QColor>

#include "config/tconf.h"
#include "dialogs/infomes2.h"
#include "dialogs/latewait.h"
#include "dialogs/log.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "exchange/challenge.h"
#include "exchange/configtransfer.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "exchange/logops.h"
#include "exchange/recovery.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"

using exch::Status;

namespace
{
const QColor Failure = OutcomeTexts::failureColour();
} // namespace

void TConf::setIPaddr(unsigned long address)
{
    deviceAddressValue = static_cast<std::uint32_t>(address);
    configLink->setDestination(deviceAddressValue);
}

void TConf::showError(const QString &text, const QColor &colour)
{
    OutcomeTexts::show(errorDialog, text, colour);
}

void TConf::reportSilence()
{
    OutcomeTexts::show(errorDialog, OutcomeTexts::silence(*configLink, OutcomeTexts::silenceColour()));
}

QString TConf::notDeviceText() const
{
    return tr("Tarv device address %1 is not the address of one device.\nNothing was sent.")
        .arg(addressText(deviceAddressValue));
}

void TConf::sendPacket(const QByteArray &request, std::uint16_t port)
{
    exch::editorSend(*configLink, request, port);
}

bool TConf::recvReply(QByteArray *reply)
{
    if (exch::editorReceive(*configLink, reply))
        return true;
    reportSilence();
    return false;
}

bool TConf::makeDigest(const QString &password, const QByteArray &challenge, QByteArray *digest)
{
    *digest = exch::digestOf(challenge, password);
    return true;
}

bool TConf::sendconfig()
{
    // A refused password ends nothing but that attempt: the edits stay, and
    // the user may type the password again for as long as the device lets them.
    for (;;) {
        if (!StoreChanges() || !OutcomeTexts::maySendPassword(this, *configLink))
            return false;
        const exch::DigestRecord::Allowance once(configLink->digests(), configLink->destination());
        const exch::Outcome outcome = exch::writeConfig(*configLink, image(), currentPassword);
        switch (outcome.status) {
        case Status::Done: {
            // An editor that goes when it closes leaves the answer to the
            // window below it, where the user reads it after the editor is gone.
            const bool goes = testAttribute(Qt::WA_DeleteOnClose);
            auto *info = new InfoMes2(goes ? parentWidget() : this, QStringLiteral("imse"), true);
            if (goes)
                info->setAttribute(Qt::WA_DeleteOnClose);
            info->SetText(tr("<font color=\"#0000aa\">New configuration was accepted.\nPlease wait for Tarv's "
                             "restart.</font>"));
            info->show();
            currentPassword = newPassword;
            close();
            return true;
        }
        case Status::WrongPassword:
            // The reason first; the prompt opens once the user has closed it,
            // so the message never hides behind the prompt or outlives the attempt.
            errorDialog->ShowText(tr("New configuration wasn't accepted. \nPassword is inccorect."), Failure);
            errorDialog->exec();
            if (!askPasswordAgain())
                return false;
            continue;
        case Status::Blocked:
            openRecovery(outcome.data);
            return false;
        case Status::NoReply:
            reportSilence();
            return false;
        case Status::Refused:
            showError(tr("New configuration wasn't accepted.\nTarv device sent an unexpected reply."), Failure);
            return false;
        case Status::NotDevice:
            showError(notDeviceText(), Failure);
            return false;
        }
        return false;
    }
}

bool TConf::askPasswordAgain()
{
    Password dialog(this, QStringLiteral("pas"), true);
    if (dialog.exec() != 1)
        return false;
    const QString typed = dialog.GetPassword();
    // Unless the user chose a new password, the device is to keep the one
    // that it has just accepted.
    if (newPassword == currentPassword)
        newPassword = typed;
    currentPassword = typed;
    return true;
}

void TConf::openRecovery(const QByteArray &keyCode)
{
    if (const std::optional<QString> sequence = OutcomeTexts::askRecoverySequence(this, deviceSerialText(), keyCode))
        applyUnblockCode(*sequence);
}

bool TConf::applyUnblockCode(const QString &sequence)
{
    unsigned char code[packet::ChallengeSize];
    recoveryCode(sequence, code);
    const exch::Outcome outcome =
        exch::editorRecovery(*configLink, QByteArray(reinterpret_cast<const char *>(code), sizeof code));
    switch (outcome.status) {
    case Status::Done:
        OutcomeTexts::showUnblocked(this);
        break;
    case Status::Refused:
        if (packet::isMessage(outcome.data, packet::RecoveryRefused))
            OutcomeTexts::showWrongRecoverySequence(errorDialog);
        else
            showError(tr("Tarv device sent an unexpected reply.\nTarv device may still be blocked."), Failure);
        break;
    case Status::NoReply:
        reportSilence();
        break;
    case Status::WrongPassword:
    case Status::Blocked:
    case Status::NotDevice:
        break;
    }
    return true;
}

void TConf::ShowElog()
{
    downloadLog(exch::DeviceLog::Error);
}

void TConf::ShowSlog()
{
    downloadLog(exch::DeviceLog::Success);
}

void TConf::downloadLog(exch::DeviceLog log)
{
    if (!OutcomeTexts::maySendPassword(this, *configLink) ||
        !waitForLateAnswers(*configLink, packet::MonitorPort, {this}))
        return;
    const exch::LogDownload d = [&] {
        const exch::DigestRecord::Allowance once(configLink->digests(), configLink->destination());
        return exch::editorDownloadLog(*configLink, currentPassword, log);
    }();
    if (d.outcome.status == Status::Blocked) {
        openRecovery(d.outcome.data);
        return;
    }
    const OutcomeMessage message = OutcomeTexts::logDownload(LogWindow::Editor, d, *configLink, notDeviceText());
    // Without its second page a log still shows what the first one holds.
    if (!message.none())
        OutcomeTexts::show(errorDialog, message);
    if (d.outcome.ok())
        LOG::open(this, QStringLiteral("log"), log, d);
}
