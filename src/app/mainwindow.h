#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "link/settingsrecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QKeyEvent;
class QTimerEvent;
class DeviceSocket;
class FirmwareUpload;
class MessageErr;
class IPtable;

// The tool's main window: the device table, the device commands and the
// main window's exchanges with the devices.
class MainWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int NoTimer = -10;
    static constexpr int NoSlot = 210;

    explicit MainWindow(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false,
                        Qt::WindowFlags flags = {});
    ~MainWindow() override;

    // Exchange layer.
    virtual bool QueryIP(const QString &address, unsigned char *out);
    // The firmware upload after the warning (mainfirmware.cpp).
    virtual bool UploadFirmware();
    virtual bool PasswordDigest(unsigned char *code, const QString &password, bool send);
    virtual bool SendPacket(const unsigned char *request, std::uint16_t port, int slot);
    // Reads one datagram from the current destination into out, which must
    // hold 2048 bytes; false (and the no-reply rule) when none is waiting.
    virtual bool ReceivePacket(unsigned char *out, std::uint16_t port, bool report);
    virtual bool CheckDevice();
    virtual bool DebugSettings();
    void StopPacketTimers();

    // Opens the recovery dialog of a blocked device for the current device
    // and sends the typed sequence when the user applies it.
    void openRecovery(const unsigned char keyCode[16]);
    virtual bool SendRecovery(const QString &sequence);

    // Working state that tests and the dialogs look at.
    std::uint32_t currentIP = 0xFFFFFFFFu;
    std::uint32_t destination = 0xFFFFFFFFu;
    unsigned char currentIPBytes[4] = {};
    bool tableMode = true;
    std::uint16_t missCount = 0;
    bool strictMode = false;
    int sendLength = 1203;
    QString serialText;
    std::vector<QString> rowSerials; // serial-number text of each listed row
    SettingsRecord settings;         // the working settings
    QString settingsFolder;          // where "tconf.ini" lives; the working directory by default

    int pingTimer = NoTimer;
    int backgroundTimer = NoTimer;
    int replayTimer = NoTimer;
    int refreshTimer = NoTimer;
    std::array<int, 8> packetTimers{};

    // Developer settings (see DebugSettings): the port of the search and
    // change-of-address datagrams, and a file sent in place of their requests.
    std::uint16_t scanPort = 30213;
    std::uint16_t passwordCheckPort = 18761;
    bool packetFromFile = false;
    QString packetDataFile;

    DeviceSocket *mainSocket = nullptr;
    MessageErr *mainError = nullptr;
    IPtable *scanTableDialog = nullptr;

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
    void stopAllTimers();
    void setDeviceButtons(bool enabled);
    void pingTick();
    void newSocket();
    void listDevice(const unsigned char *reply, qsizetype length, bool broadcastPhase);
    void showError(const QString &text, int r, int g, int b);
    // True while an exchange waits in a modal dialog: timer ticks are skipped.
    bool exchangeBusy() const { return m_busy > 0; }

    // Runs the login up to the challenge on the given port: sends the
    // LoginRequest, reads the answer within the waits given and returns the
    // challenge. A DeviceBlocked answer opens the recovery dialog.
    // ReceivePacket; when nothing came, strict mode, a wait of retryWait ms
    // and one more read: the retry every exchange of the main window makes.
    bool receiveOrRetry(unsigned char *reply, std::uint16_t port, bool firstReport, int retryWait, bool retryReport);
    // One read, a wait of firstWait ms, and when the read found nothing a
    // wait of secondWait ms and a second read: the search's reads.
    qint64 readTwice(unsigned char *buffer, qint64 size, std::uint32_t from, int firstWait, int secondWait);

    enum class LoginStep
    {
        Challenge,
        Blocked,
        Other,
        Silent
    };
    LoginStep requestChallenge(std::uint16_t port, int firstWait, int secondWait, unsigned char challenge[16]);

    void SendNewIP(std::uint32_t ip);
    // The search and change-of-address request, or the developer's data file.
    QByteArray searchRequest(const QByteArray &normal);
    void defaultsRescanTick();
    void newIPRescanTick();
    void backgroundTick();
    void replayTick();
    void refreshTick();
    void configReplyTick();
    void firmwareTick();

    void loadSettings();
    void rereadSettings();
    void createScanTableDialog();
    void createMonitorWindow();

    unsigned char receiveBuffer[2048] = {};
    unsigned char monitorBuffer[2048] = {};
    unsigned char lastReply[2048] = {};
    unsigned char keyCode[18] = {};
    QString devicePassword;
    int refreshSeconds = 10;
    int refreshMisses = 0;
    bool replayActive = false;
    int replayOffset = 0;
    int replaySize = 0;
    std::uint16_t scanRow = 0;
    int packetIndex = 0;
    int packetTotal = 0;
    std::uint16_t silentTicks = 0;
    QPointer<QDialog> monitorWindow;
    QPointer<QDialog> writingDialog;
    int m_busy = 0;
    qint64 m_queryLength = -1;
    QString m_startupMessage; // shown once the window is up

    // The firmware upload: its dialogs, login and packet pump (mainfirmware.cpp).
    FirmwareUpload *firmwareUpload();
    FirmwareUpload *m_firmware = nullptr;

    friend class BusyGuard;
};
