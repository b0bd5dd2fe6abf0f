// What the monitoring tests share: the settings a test starts with, the
// emulated device made the current one, the dialogs answered, and a look at
// the monitor window's labels and the log file.
#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cstdint>

#include "app/mainwindow.h"
#include "dialogs/badpasw.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "dialogs/preferences.h"
#include "emulator/client/emulatorprocess.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"
#include "monitor/monitor.h"
#include "support/dialogwatch.h"
#include "support/mainwindowaccess.h"
#include "support/passwordanswer.h"
#include "support/testfiles.h"

namespace wire
{
using Access = MainWindowTestAccess;

constexpr std::uint32_t Device = 0x7F000002; // 127.0.0.2
inline QString deviceText()
{
    return QStringLiteral("127.0.0.2");
}

inline QString wrongPasswordText()
{
    return QStringLiteral("You entered incorrect password.\nAccess denied.");
}
inline QString noReplyText()
{
    return QStringLiteral("There is no reply from tarv device.\nPlease check connection and power source.");
}

struct Options
{
    bool background = false;
    int interval = 1;
    bool minutes = false;
    bool useLog = true;
    QString logName = QStringLiteral("monitor.log");
};

// "tconf.ini" in the working folder, as the preferences would write it.
inline bool writeSettings(const Options &o)
{
    SettingsRecord r = SettingsRecord::defaultFile();
    r.bgMonitoring = o.background ? 1 : 0;
    r.saveInterval = std::uint16_t(o.interval);
    r.saveUnitMinutes = o.minutes ? 1 : 0;
    r.useLogFile = o.useLog ? 1 : 0;
    r.rewriteLog = 0;
    r.logFileName = o.logName;
    return writeSettingsFile(settingsFilePath(), r);
}

inline bool command(EmulatorProcess &emu, const QString &line)
{
    return emu.command(line).startsWith(QLatin1String("ok"));
}

inline void cancelPassword()
{
    whenShown<Password>(QStringLiteral("pas"), [](Password *p) { p->pushButtonPaswCan->click(); });
}

// "&Cancel" in the recovery dialog when it shows; `shown` notes that it did.
inline void cancelRecovery(bool *shown)
{
    whenShown<BadPasw>(QStringLiteral("badpass"), [shown](BadPasw *d) {
        *shown = true;
        d->pushButtonRW2->click();
    });
}

// The preferences, when they show, accepted as they stand.
inline void acceptPreferences()
{
    whenShown<Preferences>(QStringLiteral("setdialog"), [](Preferences *p) { p->pushButtonSE2->click(); });
}

inline void chooseLog(const QString &path)
{
    whenShown<QFileDialog>(QStringLiteral("Open file"), [path](QFileDialog *files) { chooseFile(files, path); });
}

// Makes the emulated device the current one as the user does: the address
// typed (its on-line checks start) and the plug button's probe. The link is
// left as they leave it.
inline bool typeAndProbeDevice(MainWindow &w)
{
    MainWindowWidgets::find<QLineEdit>(w, "lineEditMW1")->setText(deviceText());
    return w.ConnectToIP() && !Access::tableMode(w) && Access::pingTimer(w) != MainWindow::NoTimer;
}

// Live monitoring opened on the current device with the password "admin"
// and a refresh every `seconds`; the monitor window, or null when it did not open.
inline Monitor *openMonitor(MainWindow &w, int seconds)
{
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(seconds);
    answerPassword(QStringLiteral("admin"));
    w.ShowMonitor();
    Monitor *m = Access::monitorWindow(w);
    return m && m->isVisible() ? m : nullptr;
}

// The device typed and probed, then live monitoring opened on it with a
// refresh every second, as a user reaches it: the on-line checks go on
// reading the same link between the refreshes. The monitor window, or null
// when it did not open.
inline Monitor *monitorTypedDevice(MainWindow &w)
{
    return typeAndProbeDevice(w) ? openMonitor(w, 1) : nullptr;
}

// The same, then the on-line checks are stopped, so that a test decides
// alone what datagrams the device sees. The link is as the probe left it.
inline bool connectDevice(MainWindow &w)
{
    if (!typeAndProbeDevice(w))
        return false;
    w.TimeOut(Access::pingTimer(w));
    return true;
}

// A number of the emulated device's status (wrongCount, monitorSamples...).
inline int deviceStatus(EmulatorProcess &emu, const char *key, const QString &device = deviceText())
{
    return emu.status(device).value(QLatin1String(key)).toInt();
}

inline bool deviceBlocked(EmulatorProcess &emu)
{
    return emu.status(deviceText()).value(QStringLiteral("blocked")).toBool();
}

inline QPushButton *button(const QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

inline QString errorText(MessageErr *error)
{
    return error && error->isVisible() ? error->textLabelMeEr->text() : QString();
}

inline QString label(const Monitor &m, const char *name)
{
    const QLabel *l = m.findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// The labels a log record fills: everything the window shows from record
// bytes 0..123 (the rates depend on the record before, the rest lies beyond
// what a log keeps).
inline QStringList loggedTexts(const Monitor &m)
{
    using namespace monrec;
    QStringList out;
    for (Field f : {TcpPacketsInText,  UdpPacketsInText,   IcmpPacketsInText,   OtherPacketsInText, TcpPacketsOutText,
                    UdpPacketsOutText, IcmpPacketsOutText, OtherPacketsOutText, TcpDataInText,      UdpDataInText,
                    IcmpDataInText,    OtherDataInText,    TcpDataOutText,      UdpDataOutText,     IcmpDataOutText,
                    OtherDataOutText,  PacketsInTotalText, PacketsOutTotalText, DataInTotalText,    DataOutTotalText,
                    UpTimeText,        ArpDropInText,      ArpDropOutText,      ProtocolDropInText, ProtocolDropOutText,
                    MacDropInText,     MacDropOutText,     DhcpStationsText,    EthernetLinkText,   AccessPointText,
                    SerialText,        FirmwareText,       WlanStatusText})
        out << label(m, labelName(f));
    for (const char *bar : {"textLabelSig", "textLabelNoi", "textLabelQua"})
        out << label(m, bar);
    return out;
}

inline QString liveText()
{
    return QStringLiteral("Real time monitoring...");
}
inline QString stoppedText()
{
    return QStringLiteral("Monitoring stopped");
}

inline qint64 logRecords(const QString &path)
{
    return QFileInfo(path).size() / monlog::LogRecordSize;
}

inline QByteArray logRecordAt(const QString &path, int index)
{
    return fileBytes(path).mid(index * monlog::LogRecordSize, monlog::LogRecordSize);
}
} // namespace wire
