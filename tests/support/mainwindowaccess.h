#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTableWidget>

#include <cstdint>

#include "app/mainwindow.h"
#include "app/monitorsession.h"
#include "dialogs/messageerr.h"
#include "monitor/monitor.h"

class DeviceLink;
class IPtable;

// What tests may look at inside the main window beyond its widgets (which
// they find by object name): the link it talks through and its working
// state. The window names this class its friend; nothing else uses it.
class MainWindowTestAccess
{
public:
    static DeviceLink &link(MainWindow &w) { return *w.mainLink; }
    static std::uint32_t currentIP(const MainWindow &w) { return w.currentIP; }
    static void setCurrentIP(MainWindow &w, std::uint32_t address) { w.currentIP = address; }
    static QByteArray currentIPBytes(const MainWindow &w)
    {
        return QByteArray(reinterpret_cast<const char *>(w.currentIPBytes), 4);
    }
    static bool tableMode(const MainWindow &w) { return w.tableMode; }
    static QString serialText(const MainWindow &w) { return w.serialText(); }
    static int pingTimer(const MainWindow &w) { return w.pingTimer; }
    static int backgroundTimer(const MainWindow &w) { return w.m_monitor->backgroundTimer(); }
    static MessageErr *mainError(const MainWindow &w) { return w.mainError; }
    static IPtable *scanTableDialog(const MainWindow &w) { return w.scanTableDialog; }
    static const SettingsRecord &settings(const MainWindow &w) { return w.settings; }
    static std::uint16_t scanPort(const MainWindow &w) { return w.scanPort; }
    static std::uint16_t passwordCheckPort(const MainWindow &w) { return w.passwordCheckPort; }
    // Monitoring and replay.
    static Monitor *monitorWindow(const MainWindow &w) { return w.monitorWindow.data(); }
    static int refreshTimer(const MainWindow &w) { return w.m_monitor->refreshTimer(); }
    static int replayTimer(const MainWindow &w) { return w.replayTimer; }
    static int refreshSeconds(const MainWindow &w) { return w.refreshSeconds; }
    static int refreshMisses(const MainWindow &w) { return w.m_monitor->refreshMisses(); }
    static bool replayActive(const MainWindow &w) { return w.replayActive; }
    static qint64 replayOffset(const MainWindow &w) { return w.replayOffset; }
    static QString devicePassword(const MainWindow &w) { return w.devicePassword; }
    // The password of the monitor's own logins; null when it has none.
    static QString monitorPassword(const MainWindow &w)
    {
        return w.m_monitor->hasPassword() ? w.m_monitor->password() : QString();
    }
    static QByteArray monitorBuffer(const MainWindow &w) { return w.monitorBuffer; }
    // The debug settings' request from a file.
    static void setPacketFile(MainWindow &w, const QString &path)
    {
        w.packetFromFile = true;
        w.packetDataFile = path;
    }
    static QByteArray developerRequest(const MainWindow &w) { return w.developerRequest(); }
    // A change of address as the dialog's OK sends it.
    static bool sendNewIP(MainWindow &w, std::uint32_t ip) { return w.SendNewIP(ip); }
};

// The text of the main window's error box while it shows, or empty.
inline QString mainErrorText(const MainWindow &w)
{
    const MessageErr *box = MainWindowTestAccess::mainError(w);
    return box->isVisible() ? box->textLabelMeEr->text() : QString();
}

// The main window's widgets that tests drive, found by their object names.
struct MainWindowWidgets
{
    explicit MainWindowWidgets(const MainWindow &w)
        : MainTable(find<QTableWidget>(w, "MainTable")), lineEditMW1(find<QLineEdit>(w, "lineEditMW1")),
          textLabelOFF(find<QLabel>(w, "textLabelOFF")), spinBoxRefr(find<QSpinBox>(w, "spinBoxRefr")),
          pushButtonMW21(find<QPushButton>(w, "pushButtonMW21")),
          deviceButtons({find<QPushButton>(w, "pushButtonMW7"), find<QPushButton>(w, "pushButtonMW8"),
                         find<QPushButton>(w, "pushButtonMW2"), find<QPushButton>(w, "pushButtonMW3"),
                         find<QPushButton>(w, "pushButtonMW4")})
    {}

    template <typename T> static T *find(const MainWindow &w, const char *name)
    {
        T *widget = w.findChild<T *>(QLatin1String(name));
        Q_ASSERT_X(widget, "MainWindowWidgets", name);
        return widget;
    }

    // True when all five device buttons are in the given state.
    bool deviceButtonsEnabled(bool enabled) const
    {
        for (QPushButton *b : deviceButtons)
            if (b->isEnabled() != enabled)
                return false;
        return true;
    }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = MainTable->item(row, column);
        return item ? item->text() : QString();
    }

    QTableWidget *MainTable;
    QLineEdit *lineEditMW1;
    QLabel *textLabelOFF;
    QSpinBox *spinBoxRefr;
    QPushButton *pushButtonMW21;
    QList<QPushButton *> deviceButtons; // Change IP, Default, Configure, Monitor, Firmware
};
