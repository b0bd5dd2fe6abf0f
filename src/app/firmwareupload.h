#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

#include "exchange/firmwarefile.h"
#include "exchange/firmwareops.h"

class DeviceLink;
class QColor;
class QWidget;
class Writing;

// The main window's firmware upload: the warning, the file and its checks,
// the version question, the password, the firmware login, and the packet
// pump with its progress dialog, one packet per tick of the link's
// FirmwarePump timer. The window forwards its Firmware command and the
// pump's ticks here and maps nothing itself.
class FirmwareUpload : public QObject
{
    Q_OBJECT
public:
    // What the upload needs of the window it runs in.
    struct Window
    {
        QWidget *widget = nullptr;                                   // parent of every dialog
        std::function<std::uint32_t()> currentDevice;                // the device the user works with
        std::function<QString()> serialText;                         // its serial number, for the recovery dialog
        std::function<void()> stopAllTimers;                         // every timer of the window, the pump's too
        std::function<void()> closeMonitor;                          // closes and deletes the monitor window
        std::function<void(const QByteArray &keyCode)> openRecovery; // a blocked device's recovery dialog
        std::function<void(const QString &text, const QColor &colour)> showError; // the shared error dialog
    };

    // Without a link of the window's, the upload keeps one of its own.
    explicit FirmwareUpload(Window window, DeviceLink *link = nullptr);
    ~FirmwareUpload() override;

    // A fresh socket (nothing late from earlier exchanges is read as an
    // answer), the warning, and on "Yes" UploadFirmware. Returns true.
    bool Firmware();
    // Everything up to a running pump; true when the pump was started.
    bool UploadFirmware();
    // One tick of the pump's packet timer.
    void pumpTick();
    // Another command stopped the window's timers: the pump ends where it
    // is, its progress dialog closes, and a message names the packet reached.
    void stopPump();
    // The window goes: the pump ends without a word.
    void abandon();

    bool pumping() const { return m_pumping; }
    int packetIndex() const { return m_pump.packetIndex(); }
    DeviceLink *link() const { return m_link; }

signals:
    // The pump has stopped sending, for whatever reason.
    void pumpEnded();

private:
    QString chooseFile();
    bool login(const QString &password);
    void startPump();
    // Stops the pump; closes and deletes the progress dialog when asked.
    void endPump(bool closeDialog);
    void error(const QString &text, int r, int g, int b);
    void wrongAddress();
    void noReply(bool atPacket);

    Window m_window;
    DeviceLink *m_link = nullptr;
    FirmwareFile m_file;
    exch::FirmwarePump m_pump;
    bool m_pumping = false;
    std::uint32_t m_device = 0; // the device of the upload, fixed at its login
    QPointer<Writing> m_writing;
};
