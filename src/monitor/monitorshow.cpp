/*
 * Turns each monitor record handed to the window into its labels, bars, ARP table and station
 * windows, and appends live records to the monitor log. showmon copies the record into recordBuf,
 * reads it through a MonitorRecord, and then runs showRates, the field texts, the station buffer,
 * the device address, showBars and appendToLog, in that order. The flags set by SetBehaviour (log
 * file, log use, floating colours, replay) decide which of these steps run. requestLog turns the
 * log buttons into logRequested only for a live record whose address isDeviceAddress accepts;
 * otherwise the error box says why.
 */
#include "monitor/monitor.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "dialogs/messageerr.h"
#include "link/addresstext.h"
#include "monitor/core/barscale.h"
#include "monitor/core/monitorlog.h"
#include "monitor/macassoc.h"
#include "monitor/monarptable.h"
#include "monitor/signalbar.h"

namespace
{
// The text colour of the error box, both for a refused log request and for a record the log could
// not take.
const QColor RefusedColour(150, 10, 10);
}

// Virtual, so a subclass can write the device clock another way; here monrec::clockText does it.
QString Monitor::timeText(std::uint32_t seconds)
{
    return monrec::clockText(seconds);
}

void Monitor::showmon(const unsigned char *MDat, int actualize, const QString &actpassword)
{
    namespace off = monrec::off;
    // A replayed record is only the 128 bytes of the log: anything beyond
    // them would be left over from some other record, maybe another device's.
    recordBuf.fill('\0');
    // MDat must hold at least LogRecordSize bytes in replay and HandOverSize bytes live. The fill
    // just before leaves every byte past the copied part zero.
    std::memcpy(recordBuf.data(), MDat, replayMode ? monlog::LogRecordSize : monrec::HandOverSize);
    monitorPassword = actpassword;
    // The record reads recordBuf rather than MDat, so appendToLog later writes exactly the bytes
    // copied here.
    const monrec::MonitorRecord record(reinterpret_cast<const unsigned char *>(recordBuf.constData()),
                                       monrec::MonitorRecordSize);

    textLabelMWFileR->setText(replayMode ? logFileName : tr("Real time monitoring..."));
    textLabelMWFileR->setToolTip(replayMode ? logFileName : QString());

    // barsValid tells showBars whether to draw or to clear the three bars.
    if (record.hasRadioValues()) {
        barsValid = true;
        qualityLevel = record.u8(off::Quality);
        signalLevel = record.u8(off::Signal);
        noiseLevel = record.u8(off::Noise);
    } else {
        barsValid = false;
        signalLevel = 102;
        noiseLevel = 102;
        qualityLevel = 0;
        // The button is enabled only when the Mode byte is 2. A record with radio values leaves it
        // as it was.
        pushButtonMon_2->setEnabled(record.u8(off::Mode) == 2);
        // A logged record without radio values has none to show; the live
        // view keeps the last levels it had.
        if (replayMode) {
            for (QLabel *level : {textLabelSig, textLabelNoi, textLabelQua})
                level->clear();
        }
    }

    // A field whose text is empty in texts leaves its label as it was, unless replay clears it
    // below.
    const monrec::FieldTexts texts = monrec::fieldTexts(record);
    for (int f = 0; f < monrec::FieldCount; ++f) {
        QLabel *label = fieldLabels[std::size_t(f)];
        // What a log record does not hold is blank in replay, never the text
        // of zero bytes, which reads like data ("No card inserted", "0.0.0.0").
        if (replayMode && !monrec::heldByLogRecord(monrec::Field(f)))
            label->clear();
        else if (texts[std::size_t(f)])
            label->setText(*texts[std::size_t(f)]);
    }
    // In replay the clock label is left to the loop above.
    if (!replayMode)
        value(monrec::ClockText)->setText(timeText(record.u32(off::Clock)));
    showRates(record, actualize);

    // In replay the station windows see all-zero entries. A live record overwrites the first
    // StationBytes bytes with its own entries.
    if (replayMode)
        stationBuf.fill('\0');
    else
        stationBuf.replace(0, monrec::StationBytes, monrec::stationEntries(record));
    // Set for replayed records too, but requestLog refuses every request in replay, so such an
    // address is never asked for a log.
    devAddr = QHostAddress(record.address());

    // The ARP window gets a pointer into recordBuf, which stays valid until the next showmon
    // overwrites it.
    arpWindow->setData(record.data() + off::Arp);
    arpWindow->ShowData();
    // Drops the entries whose station windows have been deleted, so the loop only uses live
    // windows. Hidden windows keep their old data.
    stationWindows.removeAll(nullptr);
    for (const QPointer<MacAssoc> &window : std::as_const(stationWindows)) {
        if (window->isVisible()) {
            window->SetData(reinterpret_cast<const unsigned char *>(stationBuf.constData()));
            window->showData();
        }
    }

    // Runs after the levels above are set; the rates were shown earlier.
    showBars();
    // Only live records are logged, never the records being replayed from the log.
    if (useLog && !replayMode)
        appendToLog();
}

// Pads a short array with zeros and cuts a long one to HandOverSize, so showmon never reads past
// the buffer. A 128-byte array gives its 128 bytes followed by zeros.
void Monitor::showmonBytes(const QByteArray &record, int actualize, const QString &actpassword)
{
    QByteArray buffer(monrec::HandOverSize, '\0');
    std::memcpy(buffer.data(), record.constData(), std::size_t(std::min<qsizetype>(record.size(), buffer.size())));
    showmon(reinterpret_cast<const unsigned char *>(buffer.constData()), actualize, actpassword);
}

// The device key is the 6 serial bytes followed by the 4 address bytes. When it changes, both
// meters start again.
void Monitor::showRates(const monrec::MonitorRecord &record, int actualize)
{
    // Rates between the records of two devices mean nothing.
    const QByteArray device = QByteArray(reinterpret_cast<const char *>(record.data()) + monrec::off::Serial, 6) +
                              QByteArray(reinterpret_cast<const char *>(record.data()) + monrec::off::Address, 4);
    if (device != rateDevice) {
        inRate.reset();
        outRate.reset();
        rateDevice = device;
    }
    const std::uint32_t upTime = record.u32(monrec::off::UpTime);
    const auto in = inRate.update(monrec::dataInTotal(record), upTime, actualize);
    textLabelSPEEDI->setText(in.value);
    // An unknown rate updates the value label but keeps the last unit beside it.
    if (in.known)
        textLabelsuni1->setText(in.unit);
    const auto out = outRate.update(monrec::dataOutTotal(record), upTime, actualize);
    textLabelSPEEDO->setText(out.value);
    if (out.known)
        textLabelsuni2->setText(out.unit);
}

void Monitor::showBars()
{
    // Clearing a bar that is already empty causes no repaint; see SignalBar::clearBar.
    if (!barsValid) {
        // No radio values: no bars, and the level labels keep their texts.
        for (SignalBar *bar : {frameSig, frameNoise, frameQua})
            bar->clearBar();
        return;
    }
    const int signal = bars::levelLength(signalLevel);
    const int noise = bars::levelLength(noiseLevel);
    const int quality = bars::qualityLength(qualityLevel);
    frameSig->setBar(signal, barColour(signal, floatingBars));
    frameNoise->setBar(noise, barColour(noise, floatingBars));
    frameQua->setBar(quality, barColour(quality, floatingBars));
    // The signal and noise levels are shown with a minus sign in front, and the quality is shown
    // as it stands.
    textLabelSig->setText(QStringLiteral("-%1 dBm").arg(signalLevel));
    textLabelNoi->setText(QStringLiteral("-%1 dBm").arg(noiseLevel));
    textLabelQua->setText(QStringLiteral("%1 dB").arg(qualityLevel));
}

void Monitor::appendToLog()
{
    QString error;
    if (monlog::appendRecord(
            logFileName, monlog::logRecord(reinterpret_cast<const unsigned char *>(recordBuf.constData())), &error)) {
        // A success re-arms the message, so the next failure is reported again.
        logFailureShown = false;
        return;
    }
    // Said once, not at every refresh, until a record is written again.
    if (logFailureShown)
        return;
    logFailureShown = true;
    monitorError->ShowText(error, RefusedColour);
    monitorError->show();
}

// Does nothing here; it is virtual, so a subclass may override it.
void Monitor::DoClose() {}

// Any nonzero savelog or col counts as on. Clearing logFailureShown lets a new session report its
// first log failure.
void Monitor::SetBehaviour(const QString &Fname, char savelog, char col, bool sfile)
{
    logFileName = Fname;
    useLog = savelog != 0;
    floatingBars = col != 0;
    replayMode = sfile;
    logFailureShown = false;
}

// Each call opens one more window, owned by this window, with the station entries of the last
// record. Listing it in stationWindows lets showmon refresh it.
void Monitor::showAssoc()
{
    auto *window = new MacAssoc(this, QStringLiteral("assoc"), false, Qt::Dialog);
    window->SetData(reinterpret_cast<const unsigned char *>(stationBuf.constData()));
    window->showData();
    window->show();
    stationWindows.append(window);
}

void Monitor::showARPTable()
{
    arpWindow->show();
    arpWindow->raise();
}

void Monitor::ShowElogM()
{
    requestLog(LogKind::Error);
}

void Monitor::ShowSlogM()
{
    requestLog(LogKind::Success);
}

QString Monitor::noDeviceText()
{
    return tr("There is no device to read the log from.\nLogs can be read while a device is monitored live.");
}

void Monitor::requestLog(LogKind kind)
{
    // A log is asked of the device being watched, never of a stale address,
    // 0.0.0.0 or a broadcast address.
    if (replayMode || !isDeviceAddress(devAddr.toIPv4Address())) {
        monitorError->ShowText(noDeviceText(), RefusedColour);
        monitorError->show();
        return;
    }
    emit logRequested(kind);
}
