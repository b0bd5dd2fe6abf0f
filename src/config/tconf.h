#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>

#include "config/core/configimage.h"
#include "config/pagekit.h"
#include "exchange/logops.h"

class QAction;
class QEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimerEvent;
class QValidator;
class QVBoxLayout;
class DeviceLink;
class MessageErr;
class NetworkPage;
class FirewallPage;
class DhcpPage;
class SecurityPage;
class WirelessPage;
class AccessPointPage;
class WatchdogPage;
class SntpPage;

// The configuration editor: one device's configuration on eight pages,
// with its files, its write to the device and the device's logs.
//
// The main window creates one editor per configuration it reads, as its
// child, with Qt::Dialog in the flags and application modality, hands over
// the address, image, password and monitor settings through setIPaddr,
// SetData and setMonitorDat, and shows it; the editor is freed when it
// closes (Qt::WA_DeleteOnClose), so nothing may keep a plain pointer to it.
// Every editor owns its own buffers, device link and passwords, so several
// can live side by side. Its exchanges with the device run on that link:
// only the device's own datagrams are read, and every wait is bounded.
class TConf : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int BufferSize = 4096;
    static constexpr int ChallengeSize = 18;

    explicit TConf(QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags fl = {});
    ~TConf() override;

    // Converts a MAC text (see configfields.h); on failure mac is untouched.
    virtual bool macFromText(const QString &text, unsigned char *mac);
    virtual std::uint64_t macToNumber(const unsigned char *mac);
    // Opens the change-password dialog; when it is accepted the next write
    // carries the new password. Returns whether it was accepted.
    virtual bool askNewPassword();

    // The editor's exchange layer under its old names, forwarding to its link.
    // sendPacket: the request to the device, then a wait of up to 500 ms.
    virtual void sendPacket(const QByteArray &request, std::uint16_t port);
    // One reply (one read, one more after up to 800 ms); false after telling
    // the user that nothing came or that the socket failed.
    virtual bool recvReply(QByteArray *reply);
    // The login digest of a 16-byte challenge; always true.
    virtual bool makeDigest(const QString &password, const QByteArray &challenge, QByteArray *digest);
    // Sends the typed recovery sequence of a blocked device and shows the
    // device's answer; true.
    virtual bool applyUnblockCode(const QString &sequence);

    // Loads a ".tcfg" file into the editor; a file that is refused gets a
    // message and changes nothing, not even the current file name.
    bool openFile(const QString &name);

    // What tests and benchmarks read; the editor's state stays its own.
    const ConfigRecord &record() const { return configRecord; }
    QByteArray image() const;
    int keyLength() const { return wepKeyLength; }
    QString fileName() const { return currentFileName; }
    QString passwordToSet() const { return newPassword; }
    QString deviceSerialText() const { return deviceSerial; }
    QString loginPassword() const { return currentPassword; }
    DeviceLink *deviceLink() const { return configLink; }
    int monitorRefreshMs() const { return refreshInterval; }

    // The editor starts no timers of its own.
    void timerEvent(QTimerEvent *event) override;

    QTabWidget *ConfigTab = nullptr;
    QLabel *TestText = nullptr;
    QPushButton *pushButtonOK = nullptr;
    QPushButton *pushButtonCancel = nullptr;

    QAction *fileOpenAction = nullptr;
    QAction *fileSaveAction = nullptr;
    QAction *fileSaveAsAction = nullptr;
    QAction *fileExitAction = nullptr;
    QAction *helpAboutAction = nullptr;
    QAction *LoadDefault = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *helpMenu = nullptr;

public slots:
    virtual void Validators();
    virtual void DefaultValuesInit();
    virtual void fileOpen();
    virtual void fileSave();
    virtual void fileSaveAs();
    virtual void fileExit();
    virtual void helpAbout();
    virtual bool StoreChanges();
    virtual void Update();
    virtual void UndoChanges();
    virtual void ShowValues();
    virtual void LoadFactory();
    virtual void WrongIp(const QString &text);
    virtual void DoSaveF(const QString &fileName);
    virtual void ApplyFromFile();
    virtual void KeyClear();
    virtual void setIPaddr(unsigned long address);
    virtual void SetData(unsigned char *datiky, int len, const QString &Snum, const QString &pasw);
    virtual bool sendconfig();
    virtual void ShowMonitorC();
    virtual void MakeDig();
    virtual void setMonitorDat(const QString &logFile, char useLog, char floating, int interval);
    virtual bool RTbandtest();
    virtual void TXRcheckXor1();
    virtual void TXRcheckXor2();
    virtual void ShowElog();
    virtual void ShowSlog();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildPages();
    void buildButtonRow();
    void buildActions();
    void makeConnections();
    void setFocusChain();
    void fitPages();
    void init();
    void destroy();
    // The steps of a store in their order; the first field refused ends it.
    editor::Check storeFields(ConfigRecord &r);
    bool refuseField(const editor::BadField &bad);

    // The device side (tconfdevice.cpp).
    void showError(const QString &text, const QColor &colour);
    // Nothing came: the socket failed, or the device is silent.
    void reportSilence();
    // For an address that is no single device: nothing was sent.
    QString notDeviceText() const;
    // After a refused password: asks for it again; false when cancelled.
    bool askPasswordAgain();
    // The recovery dialog of a blocked device, with its key code.
    void openRecovery(const QByteArray &keyCode);
    void downloadLog(exch::DeviceLog log);

    // The pages, composed in tab order. Each keeps its widgets and its own
    // enable rules; the editor hands them the facts of other pages.
    NetworkPage *TabPage = nullptr;
    FirewallPage *TabPage_2 = nullptr;
    DhcpPage *TabPage_3 = nullptr;
    SecurityPage *TabPage_4 = nullptr;
    WirelessPage *TabPage_5 = nullptr;
    AccessPointPage *AccessPage = nullptr;
    WatchdogPage *TabPage_6 = nullptr;
    SntpPage *TabPage_7 = nullptr;

    QPixmap image0, image1, image2, image3, image4, image5, image6, image7, image8;
    QVBoxLayout *TConfLayout = nullptr;
    QHBoxLayout *buttonRow = nullptr;

    // Editor state, one set per window.
    ConfigRecord configRecord;
    int wepKeyLength = 0;
    QValidator *macValidator = nullptr;
    // The serial number of the device the editor was opened for: the
    // password block is scrambled with it, whatever file is loaded later.
    QString deviceSerial;
    QString currentFileName;
    QString currentPassword;
    QString newPassword;
    QString serialText;
    QString logFileName;
    char useLogFile = 0;
    char floatingColours = 0;
    int refreshInterval = 0;
    std::uint32_t deviceAddressValue = 0;
    std::unique_ptr<unsigned char[]> imageBuffer;
    // Holds the password block a store puts into the image.
    std::unique_ptr<unsigned char[]> challengeBlock;
    // The editor's own link to its device: socket, destination, reads.
    DeviceLink *configLink = nullptr;
    MessageErr *errorDialog = nullptr;
};
