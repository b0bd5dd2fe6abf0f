#pragma once

#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "monitor/core/monitorrecord.h"
#include "monitor/core/ratemeter.h"

class MacAssoc;
class MessageErr;
class MonArpTable;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SignalBar;

// The window in which the technician watches one device. It does not talk to
// the device for its records: the caller hands each monitor record to
// showmon (live, or read back from a monitor log), and the window decodes it
// into its labels, bars, ARP table and station list, and appends it to the
// monitor log when SetBehaviour asked for that.
//
// Use: build it hidden at start-up (parent: the main window), then for each
// session SetBehaviour(log file, use log, floating colours, replay), show(),
// and showmon() for every record. Closing only hides the window; the
// caller's refresh stops on seeing it at its next tick. The device-log
// buttons emit logRequested() while a live device with a unicast address is
// on screen, and say why not otherwise.
class Monitor : public QWidget
{
    Q_OBJECT
public:
    enum class LogKind
    {
        Success = 1,
        Error = 2
    };
    Q_ENUM(LogKind)

    explicit Monitor(QWidget *parent = nullptr, const QString &name = QStringLiteral("Monitor"),
                     Qt::WindowFlags flags = Qt::Dialog);
    ~Monitor() override;

    // The text of the device clock (record bytes 840..843).
    virtual QString timeText(std::uint32_t seconds);

    // What the device-log download needs: the device of the last live
    // record, the password handed in with it, and the window's error box.
    QHostAddress deviceAddress() const { return devAddr; }
    QString password() const { return monitorPassword; }
    MessageErr *errorDialog() const { return monitorError; }
    // What the log buttons say when there is no live device to ask.
    static QString noDeviceText();
    // The station entries of the last record (40 of 12 bytes).
    QByteArray stationEntries() const { return stationBuf; }
    // The caller has stopped refreshing: the values on screen stay, but are
    // no longer called live. The next live record calls them live again.
    void showStopped();

public slots:
    // MDat holds at least 1400 readable bytes: a monitor record with the
    // device address at 860..863 (the main window's monitor buffer).
    // actualize: seconds since the previous record; actpassword: the
    // device password. In replay only bytes 0..127 are taken.
    virtual void showmon(const unsigned char *MDat, int actualize, const QString &actpassword);
    // The same for a record held in a byte array; missing bytes count as 0.
    void showmonBytes(const QByteArray &record, int actualize, const QString &actpassword);
    virtual void DoClose();
    // Fname: the monitor log; savelog: append live records to it; col:
    // floating bar colours; sfile: the records come from a log (replay).
    virtual void SetBehaviour(const QString &Fname, char savelog, char col, bool sfile);
    virtual void showAssoc();
    virtual void showARPTable();
    virtual void ShowElogM();
    virtual void ShowSlogM();

signals:
    // A log button asks for the device's log; the download is the caller's.
    void logRequested(Monitor::LogKind kind);
    // Left (-1) or Right (+1) while a replay is on screen.
    void replayStep(int direction);

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A caption and the field whose value stands beside it.
    struct CounterRow
    {
        const char *name;
        const char *text;
        monrec::Field field;
    };

    void buildForm();
    void buildRadioRow();
    void buildCounters();
    void buildButtons();
    void setInitialTexts();
    void reserveValueWidths();
    QLabel *makeLabel(const char *name, const QColor &colour = QColor(), QLabel *label = nullptr);
    QLabel *caption(const char *name, const char *text);
    QLabel *value(monrec::Field field) const { return fieldLabels[field]; }
    QGroupBox *counterBox(const char *name, const char *title, std::initializer_list<CounterRow> rows, int perColumn);
    void showRates(const monrec::MonitorRecord &record, int actualize);
    void showBars();
    void appendToLog();
    void requestLog(LogKind kind);

    // Form.
    QVBoxLayout *MonitorLayout = nullptr;
    std::vector<std::pair<QLabel *, const char *>> captions;
    std::vector<std::pair<QGroupBox *, const char *>> boxTitles;
    std::array<QLabel *, monrec::FieldCount> fieldLabels{};
    SignalBar *frameSig = nullptr;
    SignalBar *frameNoise = nullptr;
    SignalBar *frameQua = nullptr;
    QLabel *textLabelSig = nullptr;
    QLabel *textLabelNoi = nullptr;
    QLabel *textLabelQua = nullptr;
    QLabel *textLabelSPEEDI = nullptr;
    QLabel *textLabelSPEEDO = nullptr;
    QLabel *textLabelsuni1 = nullptr;
    QLabel *textLabelsuni2 = nullptr;
    QLabel *textLabelMWFileR = nullptr;
    QPushButton *pushButtonMon = nullptr;
    QPushButton *pushButtonSL = nullptr;
    QPushButton *pushButtonEL = nullptr;
    QPushButton *pushButtonMon3 = nullptr;
    QPushButton *pushButtonMon_2 = nullptr;

    // Working state.
    QByteArray recordBuf;
    QByteArray stationBuf;
    MonArpTable *arpWindow = nullptr;
    MessageErr *monitorError = nullptr;
    QList<QPointer<MacAssoc>> stationWindows;
    QHostAddress devAddr;
    QString monitorPassword;
    QString logFileName;
    bool useLog = false;
    bool floatingBars = false;
    bool replayMode = false;
    bool barsValid = false;
    bool logFailureShown = false;
    std::int16_t signalLevel = 102;
    std::int16_t noiseLevel = 102;
    std::int16_t qualityLevel = 0;
    // Rates begin afresh for each window and each device.
    monrec::RateMeter inRate;
    monrec::RateMeter outRate;
    QByteArray rateDevice;
};
