// "&Configure": the password, the login that brings the configuration
// image, and a new editor for it. The late path takes an answer that came
// after the login gave up waiting, on packet slot ConfigReply.
#include <QSpinBox>

#include <optional>

#include "app/busyguard.h"
#include "app/latewait.h"
#include "app/mainwindow.h"
#include "config/tconf.h"
#include "dialogs/password.h"
#include "exchange/configtransfer.h"
#include "link/devicepacket.h"

void MainWindow::Configure()
{
    // A running upload goes on until the password is given: Configure
    // cancelled sends nothing and ends no upload.
    stopAllTimersButUpload();
    if (!requireDevice())
        return;
    {
        Password password(this, QStringLiteral("pas"), true);
        BusyGuard busy(this);
        if (password.exec() != 1)
            return;
        devicePassword = password.GetPassword();
    }
    StopPacketTimers();
    ReadConfig();
}

bool MainWindow::ReadConfig()
{
    // The current device, wherever the last exchange pointed the link (a
    // change of address leaves it on the broadcast address).
    if (!maySendPassword())
        return false;
    if (!waitOutLateAnswers(this, *mainLink, packet::DevicePort))
        return false;
    const exch::DigestRecord::Allowance once(*m_digests, currentIP);
    const exch::ConfigRead read = exch::readConfig(*mainLink, devicePassword);
    // Pending: something unrelated came first; the slot's ticks take the answer.
    if (read.pending)
        configLateTicks = 0;
    else
        configOutcome(read.outcome);
    return read.challenged;
}

void MainWindow::configReplyTick()
{
    if (const std::optional<exch::Outcome> outcome = exch::configReplyTick(*mainLink, &configLateTicks))
        configOutcome(*outcome);
}

void MainWindow::configOutcome(const exch::Outcome &outcome)
{
    switch (outcome.status) {
    case exch::Status::Done:
        stopAllTimers();
        // Live refresh has stopped and the editor blocks every other window:
        // a monitor window left open would show old values as if they were
        // live. It goes, whichever path brought the image.
        deleteMonitorWindow();
        openEditor(outcome.data);
        break;
    case exch::Status::WrongPassword:
        passwordRefused();
        break;
    case exch::Status::Blocked:
        stopAllTimers();
        devicePassword.clear();
        openRecovery(outcome.data);
        break;
    case exch::Status::NoReply:
        // Also for an image cut short, which the link's own rule never reports.
        StopPacketTimers();
        showNoReply();
        break;
    case exch::Status::NotDevice:
        requireDevice();
        break;
    case exch::Status::Refused:
        break;
    }
}

void MainWindow::openEditor(const QByteArray &image)
{
    // A new editor per read, a dialog-type window that blocks the others
    // while it is shown. The window keeps no pointer to it, and it goes
    // when it closes: its socket and buffers are not held until exit.
    auto *editor = new TConf(this, QStringLiteral("config"), Qt::Dialog);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->setIPaddr(currentIP);
    // The editor's logins count towards the same lock-out as the window's.
    editor->deviceLink()->shareDigestRecord(m_digests);
    QByteArray bytes = image.left(packet::ImageSize);
    bytes.append(QByteArray(packet::ImageSize - bytes.size(), '\0'));
    editor->SetData(reinterpret_cast<unsigned char *>(bytes.data()), packet::ImageSize, serialText(), devicePassword);
    editor->setMonitorDat(settings.logFileName, char(settings.useLogFile), char(settings.floatingColours),
                          spinBoxRefr->value() * 1000);
    editor->show();
}
