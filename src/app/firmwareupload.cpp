/*
 * Drives a firmware upload from the user's command to its last packet. Firmware asks for
 * confirmation and calls UploadFirmware, which clears the window's activity, reads and checks the
 * chosen file, asks about its version and for the password, then logs in to one device. A
 * successful login starts the pump; from then on each tick of the link's FirmwarePump timer
 * reaches pumpTick, which sends through m_pump and turns its step into progress or a message.
 * m_file, m_pump, m_device, m_pumping and the Writing dialog carry the upload between these calls,
 * and endPump ends every running pump, emitting pumpEnded only when one was running.
 */
#include "app/firmwareupload.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "dialogs/password.h"
#include "dialogs/writing.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/safefile.h"

namespace
{
// The pump gets one tick every 100 ms, so ten ticks a second at most.
constexpr int PumpPeriodMs = 100;
} // namespace

FirmwareUpload::FirmwareUpload(Window window, DeviceLink *link)
    : QObject(window.widget), m_window(std::move(window)), m_link(link)
{
    setObjectName(QStringLiteral("firmwareUpload"));
    // Without a window link the upload makes its own, a child of this object, so it is deleted
    // with the upload.
    if (!m_link) {
        m_link = new DeviceLink(this);
        // The link's no-reply rule stops the window's timers; the upload
        // tells the user itself, from the outcome of the step that failed.
        connect(m_link, &DeviceLink::gaveUp, this, [this](bool report) {
            m_window.stopAllTimers();
            if (report)
                m_window.showError(OutcomeTexts::noReply(), OutcomeTexts::silenceColour());
        });
    }
}

FirmwareUpload::~FirmwareUpload() = default;

void FirmwareUpload::error(const QString &text, int r, int g, int b)
{
    m_window.showError(text, QColor(r, g, b));
}

void FirmwareUpload::wrongAddress()
{
    m_window.showError(OutcomeTexts::wrongAddress(), OutcomeTexts::addressColour());
}

bool FirmwareUpload::Firmware()
{
    m_link->renewSocket();
    InfoMessage question(m_window.widget, QStringLiteral("info"), true);
    question.showText(tr("You are going to upload new firmware into Tarv Device.\nAre you sure?"), QColor(200, 0, 0));
    // Only the dialog's result 1 goes on to the upload; the command returns true either way.
    if (question.exec() == 1)
        UploadFirmware();
    return true;
}

QString FirmwareUpload::chooseFile()
{
    // "*" rather than "*.*": names without a dot are files too.
    QFileDialog dialog(m_window.widget, tr("Choose a filename with Firmware"), QString(), tr("(*.bin);;All   (*)"));
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool FirmwareUpload::UploadFirmware()
{
    // Timers stop and any earlier pump ends before m_file is reset, so no tick of an old pump
    // works on the new file; endPump(false) keeps the progress dialog for startPump to reuse.
    m_window.stopAllTimers();
    endPump(false);
    m_window.closeMonitor();
    m_file = FirmwareFile();

    // Only one device may ever get the login: never a broadcast.
    if (!isDeviceAddress(m_window.currentDevice())) {
        wrongAddress();
        return false;
    }

    const QString fileName = chooseFile();
    // Empty when the dialog was cancelled; a file removed since it was chosen also ends the
    // command without a message.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    QFile input;
    QString message;
    // Only a regular file: a FIFO would hold the window in open() until
    // something wrote to it.
    if (!openRegularFile(input, fileName, QIODevice::ReadOnly)) {
        error(tr("File %1\ncan't be read.").arg(fileName), 150, 10, 10);
        return false;
    }
    // readFirmwareFile fills m_file, or gives the reason it refused the file in message.
    if (!readFirmwareFile(&input, fileName, &m_file, &message)) {
        error(message, 150, 10, 10);
        return false;
    }
    input.close();

    {
        InfoMessage question(m_window.widget, QStringLiteral("info"), true);
        question.showText(tr("Firmware version: ") + m_file.versionText() + tr(".\nDo you want continue?"),
                          QColor(0, 0, 120));
        if (question.exec() != 1)
            return false;
    }

    QString password;
    {
        Password dialog(m_window.widget, QStringLiteral("pas"), true);
        if (dialog.exec() != 1)
            return false;
        password = dialog.GetPassword();
    }
    // login shows its own message for each failure.
    if (!login(password))
        return false;
    startPump();
    return true;
}

bool FirmwareUpload::login(const QString &password)
{
    // The device chosen now is the device of the whole upload.
    m_device = m_window.currentDevice();
    m_link->setDestination(m_device);
    // A refusal here sends nothing to the device.
    if (!OutcomeTexts::maySendPassword(m_window.widget, *m_link))
        return false;
    // The allowance lives only around the firmwareLogin call below, for the device fixed above.
    const exch::DigestRecord::Allowance once(m_link->digests(), m_device);
    const exch::Outcome outcome = exch::firmwareLogin(*m_link, m_file, password);
    // Only Done returns true; every other status shows its message and falls to the false at the
    // end.
    switch (outcome.status) {
    case exch::Status::Done:
        return true;
    case exch::Status::WrongPassword:
        m_link->StopPacketTimers();
        m_window.showError(OutcomeTexts::wrongPassword(), OutcomeTexts::refusalColour());
        break;
    case exch::Status::Blocked:
        m_link->StopPacketTimers();
        m_window.openRecovery(outcome.data);
        break;
    case exch::Status::Refused:
        m_link->StopPacketTimers();
        // outcome.data tells a refused firmware apart from a refused login.
        if (exch::isFirmwareRefused(outcome.data))
            error(tr("This firmware can't be uploaded."), 180, 30, 30);
        else
            error(tr("Tarv device refused the login.\nNew firmware wasn't uploaded."), 150, 10, 10);
        break;
    case exch::Status::NoReply:
        // false: the message names no packet, since no packet has been sent yet.
        noReply(false);
        break;
    case exch::Status::NotDevice:
        wrongAddress();
        break;
    }
    return false;
}

void FirmwareUpload::startPump()
{
    // A new pump built from the file replaces whatever the previous upload left in m_pump.
    m_pump = exch::FirmwarePump(m_file);
    m_pump.start();
    if (!m_writing)
        m_writing = new Writing(m_window.widget, QStringLiteral("Wri"), false);
    // The bar runs from 0 to the last packet index: with 200 packets it is full at index 199.
    m_writing->UpdateBar(0, unsigned(m_file.packetTotal() - 1));
    m_writing->SetVersion(tr("Uploading new Firmware into Tarv device.<br>Firmware version: ") + m_file.versionText());
    m_writing->show();
    // Shown before the first tick blocks in its wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Set before the timer starts: pumpTick ignores every tick while m_pumping is false.
    m_pumping = true;
    m_link->startPacketTimer(exch::PacketSlot::FirmwarePump, PumpPeriodMs);
}

void FirmwareUpload::endPump(bool closeDialog)
{
    m_link->stopPacketTimer(exch::PacketSlot::FirmwarePump);
    // Whatever length the pump sent with, later exchanges on the link go back to MainLength.
    m_link->setSendLength(packet::MainLength);
    // Read before it is cleared, so a second call, or a call with no pump running, emits nothing.
    const bool was = m_pumping;
    m_pumping = false;
    if (closeDialog && m_writing) {
        m_writing->close();
        // The QPointer turns null with the delete, so the next startPump makes a new dialog.
        delete m_writing.data();
    }
    if (was)
        emit pumpEnded();
}

void FirmwareUpload::stopPump()
{
    if (!m_pumping)
        return;
    // Taken before endPump, so the message names the packet the pump had reached.
    const int reached = m_pump.packetIndex();
    endPump(true);
    // Its own message: the command that stopped the upload may go on to use
    // the shared error dialog.
    auto *message = new MessageErr(m_window.widget, QStringLiteral("uploadStopped"), false);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->ShowText(tr("Uploading was stopped before it was complete.\nNew firmware wasn't uploaded.\n Stopped at "
                         "packet number: ") +
                          QString::number(reached),
                      QColor(150, 10, 10));
    message->show();
}

void FirmwareUpload::abandon()
{
    endPump(true);
}

void FirmwareUpload::noReply(bool atPacket)
{
    m_window.stopAllTimers();
    m_link->StopPacketTimers();
    m_window.showError(atPacket ? OutcomeTexts::noReplyAtPacket(m_pump.packetIndex()) : OutcomeTexts::noReply(),
                       OutcomeTexts::silenceColour());
}

void FirmwareUpload::pumpTick()
{
    // Ticks that were already queued when the pump ended do nothing.
    if (!m_pumping)
        return;
    // Closing the progress dialog cancels: nothing more goes to the device.
    if (!m_writing || m_writing->isHidden()) {
        endPump(true);
        // Whatever the link still holds from the pump is dropped, so no later exchange reads it as
        // its answer.
        m_link->discardPending();
        error(tr("Uploading was canceled by user."), 150, 10, 10);
        return;
    }

    // The link is the window's: a device typed meanwhile must not take over
    // the rest of the upload.
    m_link->setDestination(m_device);
    const exch::PumpStep step = m_pump.tick(*m_link);
    const QString version = m_file.versionText();
    switch (step) {
    case exch::PumpStep::Advanced:
        // Only an advance moves the bar; NoAck and Waiting leave it for the next tick.
        m_writing->UpdateBar(unsigned(m_pump.packetIndex()), unsigned(m_file.packetTotal() - 1));
        break;
    case exch::PumpStep::NoAck:
    case exch::PumpStep::Waiting:
        break;
    case exch::PumpStep::Complete: {
        endPump(true);
        // WA_DeleteOnClose: the message deletes itself, and the upload keeps no pointer to it.
        auto *info = new InfoMes2(m_window.widget, QStringLiteral("imse"), true);
        info->setAttribute(Qt::WA_DeleteOnClose);
        info->SetText(tr("<font color=\"#0000aa\">New firware was uploaded.\nPlease wait for Tarv's restart.</font>"));
        info->show();
        break;
    }
    case exch::PumpStep::WrongFirmware:
        endPump(true);
        error(tr("This firmware can't be used with this device.\nFirmware version: ") + version, 150, 10, 10);
        break;
    case exch::PumpStep::Blocked:
        endPump(true);
        error(tr("Tarv device is blocked,\nYou can't upload new firmware."), 150, 10, 10);
        break;
    case exch::PumpStep::CrcError:
        endPump(true);
        error(tr("CRC error."), 150, 10, 10);
        break;
    case exch::PumpStep::CompleteInDoubt:
        // The device has what it took for the whole file, but its answers
        // came too late to tell which packet each one answered.
        endPump(true);
        error(tr("Tarv device finished the upload, but its answers came too late to be sure that every packet "
                 "arrived.\nPlease upload the firmware again after Tarv's restart.\nFirmware version: ") +
                  version,
              150, 10, 10);
        break;
    case exch::PumpStep::Unconfirmed:
        // Every packet went; the device may have restarted on the last one
        // with its answer lost.
        endPump(true);
        error(tr("All packets were sent, but Tarv device didn't confirm the upload.\nFirmware version: ") + version,
              150, 10, 10);
        break;
    case exch::PumpStep::TimedOut:
        // The pump ends first; noReply then reads the packet index that m_pump still holds.
        endPump(true);
        noReply(true);
        break;
    }
}
