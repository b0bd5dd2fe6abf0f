#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "app/monitorsession.h"
#include "app/timerid.h"
#include "exchange/devicelink.h"
#include "exchange/devicesearch.h"
#include "exchange/digestrecord.h"
#include "exchange/outcome.h"
#include "link/settingsrecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QKeyEvent;
class QTimerEvent;
class FirmwareUpload;
class MessageErr;
class IPtable;
class Monitor;

// The tool's main window: the device table, the device commands, and the
// mapping of each device operation's outcome to the window's dialogs and
// timers. The exchanges themselves are functions over the window's
// DeviceLink (src/exchange); the window keeps the names they have always
// had as short forwards.
class MainWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int NoTimer = timerid::NoTimer;

    explicit MainWindow(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
                        Qt::WindowFlags flags = {});
    ~MainWindow() override;

    virtual bool QueryIP(const QString &address, QByteArray *out);
    // The firmware upload after the warning (mainfirmware.cpp).
    virtual bool UploadFirmware();
    // Return mode writes the digest over the 16-byte challenge in code; send
    // mode sends it as a LoginResponse with the ConfigReply packet timer.
    virtual bool PasswordDigest(QByteArray *code, const QString &password, bool send);
    virtual bool SendPacket(const QByteArray &request, std::uint16_t port,
                            exch::PacketSlot slot = exch::PacketSlot::None);
    // Reads one datagram of the current destination, whole; false (and the
    // no-reply rule) when none is waiting. The port is not used.
    virtual bool ReceivePacket(QByteArray *out, std::uint16_t port, bool report);
    virtual bool CheckDevice();
    virtual bool DebugSettings();
    virtual bool SendRecovery(const QString &sequence);
    void StopPacketTimers();

    // -- Configuration read (mainconfigure.cpp) --
    // The login that brings the configuration image; false when no
    // LoginChallenge came back. Configure ignores the result.
    virtual bool ReadConfig();
    // -- end of configuration read --

public slots:
    void showIPtable();
    void Scan();
    void SetIP();
    void ShowMonitor();
    void Configure();
    void TarvAb();
    void actualize();
    bool IPchan();
    void StopL();
    void CloseMon();
    void TimerUpdate();
    void DShowData(unsigned char *data, int length);
    void TimeOut(int timid);
    void ShowAIP(unsigned long address);
    void DShowStat(bool state);
    bool DafaultSet();
    bool Firmware();
    bool ConnectToIP();
    void Settings();
    void FromFile();
    void MonNextPage();
    void MonPrevPage();
    void MonAuto();
    bool ping();

protected slots:
    virtual void languageChange();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    void destroy();
    void buildForm();

    // Timers: the window's own, and the link's packet timers.
    void stopAllTimers();
    void stopTimer(int &id);
    void restartTimer(int &id, int ms);
    void packetTick(exch::PacketSlot slot);
    void linkGaveUp(bool report);
    // True while an exchange waits in a modal dialog: timer ticks are skipped.
    bool exchangeBusy() const { return m_busy > 0; }

    void setDeviceButtons(bool enabled);
    void showError(const QString &text, int r, int g, int b);
    // False, after telling the user, when the current device is no single
    // device (a typed broadcast or 0.0.0.0): nothing protected goes there.
    bool requireDevice();
    // The current device's serial-number text: from its table row, else from
    // the DeviceInfo its on-line check received; empty when not known.
    QString serialText() const;
    enum class Online
    {
        Off,
        Checking,
        On
    };
    void setOnlineLabel(Online state);
    void pingTick();
    void showRows(const exch::SearchResult &found);

    // Opens the recovery dialog of a blocked device for the current device
    // and sends the typed sequence when the user applies it (then true).
    bool openRecovery(const QByteArray &key);
    // False when the request could not be sent (the user is told why); the
    // search follows either way, but for a device whose link is gone, where
    // nothing was sent and nothing has changed.
    bool SendNewIP(std::uint32_t ip);
    // The same by the device link worked out before (currentDeviceLink).
    bool SendNewIP(std::uint32_t ip, int deviceLink);
    // The link (an interface index) the current device is reached by, out
    // of which the change of address goes; 0 when none is known (loopback,
    // or no route to it), and it goes the ordinary way. A listed device's
    // link may have gone since the search.
    int currentDeviceLink() const;
    // Where the request for that link goes now: the link itself while it
    // can broadcast, else one whose network holds the device's address;
    // -1 when the device's link is gone and none does.
    int linkToSendBy(int link) const;
    // Nothing was sent: the device's network link is gone.
    void showLinkGone();
    void showAddressNotSent(const QString &reason);
    // True when the change of address may go out: at once with at most one
    // device listed on that link, else only when the user agrees that all
    // of them move.
    bool confirmChangeForAll(std::uint32_t ip, int link);
    exch::SearchOptions searchOptions() const;
    // The developer's data file sent in place of the search and change-of-
    // address requests; empty when not in use or not readable.
    QByteArray developerRequest() const;

    void defaultsRescanTick();
    void newIPRescanTick();
    void replayTick();
    void configReplyTick();
    // -- Configuration read (mainconfigure.cpp) --
    // What the window does with a read's outcome, on either path.
    void configOutcome(const exch::Outcome &outcome);
    // A new editor for the image, handed everything it needs, shown.
    void openEditor(const QByteArray &image);
    // -- end of configuration read --
    void firmwareTick();
    // StopPacketTimers, but a running firmware upload goes on: for the
    // commands that have nothing to do with it (about box), and for the
    // dialogs of those that end it, until the user has answered them.
    void stopPacketTimersButUpload();
    // stopAllTimers, but a running firmware upload goes on: for a command
    // whose dialog the user may still cancel before anything is sent.
    void stopAllTimersButUpload();

    void loadSettings();
    void rereadSettings();
    void createScanTableDialog();
    void createMonitorWindow();

    // ---- Live monitoring, background logging and replay (mainmonitor.cpp, mainreplay.cpp) ----
    void deleteMonitorWindow();
    // The refresh has stopped: a monitor window left open must not go on
    // calling the last values live.
    void liveMonitoringStopped();
    // The monitor log as the program opens it ("monitor.log" when no name is set).
    QString monitorLogPath() const;
    // False, after telling the user, when path must not take monitor records
    // (the settings file, a scan table, a folder or a device).
    bool checkLogTarget(const QString &path);
    // Puts a 1200-byte record with the device's address at 860..863 into the monitor buffer.
    void storeRecord(const QByteArray &record, std::uint32_t device);
    void showNoReply();
    void showUnexpectedReply();
    // The device refused the password: the exchange's packet timers stop,
    // the user is told and the password is forgotten.
    void passwordRefused();
    // The same for a monitor login, which also ends the live view.
    void monitorPasswordRefused();
    // Before a login the user starts on the current device: false when its
    // digest could lock the device and the user does not want it sent
    // (mainLink then points at the current device).
    bool maySendPassword();
    void createMonitorSession();
    // What the window shows of a tick of the refresh or background logging.
    void monitorReport(const MonitorSession::Report &report);
    void showRefreshRecord();
    void logBackgroundRecord();
    // Reads the replay record at offset into the monitor buffer's first 128
    // bytes; on failure tells the user and leaves the buffer as it was.
    bool readReplayRecord(qint64 offset);
    bool stepReplay(qint64 offset);
    void setReplayButtons();
    void replayKey(int direction);
    void replayStopped();
    std::uint32_t monitoredIP = 0; // the device of the live session; refreshes go to it
    QString replayFile;            // the log on screen, whatever the settings name later
    bool backgroundWriteFailed = false;
    // ---- end of live monitoring and replay ----

    // Widgets.
    QTableWidget *MainTable = nullptr;
    QPushButton *pushButtonMW21 = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *lineEditMW1 = nullptr;
    QLabel *textLabelMNece = nullptr;
    QLabel *textLabelOFF = nullptr;
    QLabel *textLabelMW2 = nullptr;
    QSpinBox *spinBoxRefr = nullptr;
    QPushButton *pushButtonMWM = nullptr;
    QPushButton *pushButtonMW9 = nullptr;
    QPushButton *pushButtonMW10 = nullptr;
    QPushButton *pushButtonMW11 = nullptr;
    QLabel *pixmapLabel2 = nullptr;
    QPushButton *pushButtonMW1 = nullptr;
    QPushButton *pushButtonMW7 = nullptr;
    QPushButton *pushButtonMW8 = nullptr;
    QPushButton *pushButtonMW2 = nullptr;
    QPushButton *pushButtonMW3 = nullptr;
    QPushButton *pushButtonMW4 = nullptr;
    QPushButton *pushButtonMWIPT = nullptr;
    QPushButton *pushButtonMW12 = nullptr;
    QPushButton *pushButtonMW6 = nullptr;
    QPushButton *pushButtonMW5 = nullptr;

    // Working state.
    DeviceLink *mainLink = nullptr; // socket, destination, send length, reads, miss count, packet timers
    // What each device may have made of the digests sent to it: shared by
    // every link the window lends a device to (the editors', the monitor
    // window's, the upload's), so that no login of any of them locks it.
    std::shared_ptr<exch::DigestRecord> m_digests = std::make_shared<exch::DigestRecord>();
    MessageErr *mainError = nullptr;
    IPtable *scanTableDialog = nullptr;
    QPointer<Monitor> monitorWindow;

    std::uint32_t currentIP = 0xFFFFFFFFu;
    unsigned char currentIPBytes[4] = {};
    bool tableMode = true;
    // The password typed last. The monitor's logins keep their own copy in
    // the session: a mistyped password in another command is not theirs.
    QString devicePassword;
    QByteArray keyCode; // of the last DeviceBlocked
    QByteArray monitorBuffer;
    SettingsRecord settings; // the working settings
    QString settingsFolder;  // where "tconf.ini" lives; the working directory when empty
    int refreshSeconds = 10;
    // Silent ticks of the configuration read's late path.
    int configLateTicks = 0;
    bool replayActive = false;
    qint64 replayOffset = 0; // logs may be larger than an int can count
    qint64 replaySize = 0;

    int pingTimer = NoTimer;
    int replayTimer = NoTimer;
    // Live monitoring's refresh and background logging: their timers, the
    // password of their logins, misses and the hold for late answers.
    MonitorSession *m_monitor = nullptr;

    // The rows of the last search, and what the on-line check last heard.
    std::array<exch::DeviceRow, exch::SearchRows> m_rows;
    std::uint32_t m_checkedAddress = 0;
    QString m_checkedSerial;

    // Developer settings (see DebugSettings): the port of the search and
    // change-of-address datagrams, and a file sent in place of their requests.
    std::uint16_t scanPort = 30213;
    std::uint16_t passwordCheckPort = 18761;
    bool packetFromFile = false;
    QString packetDataFile;

    int m_busy = 0;
    int m_lateWait = 0;       // of m_busy, the waits for late answers before a login
    QString m_startupMessage; // shown once the window is up

    // The firmware upload: its dialogs, login and packet pump (mainfirmware.cpp).
    FirmwareUpload *firmwareUpload();
    FirmwareUpload *m_firmware = nullptr;

    friend class BusyGuard;
    friend class MainWindowTestAccess;
};
