// One emulated Tarv device: its identity, password, login state, data blocks
// and firmware session, and the three sockets bound to its own address.
#pragma once

#include "config/core/passwordblockaddend.h"
#include "deviceimages.h"
#include "emulatorbytes.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <optional>

class QUdpSocket;

class EmulatedDevice : public QObject
{
    Q_OBJECT

public:
    enum Role
    {
        DeviceRole = 0,
        MonitorRole = 1,
        FirmwareRole = 2,
        RoleCount = 3
    };
    using Ports = std::array<quint16, RoleCount>;

    // A reply in its minimal form; it goes out padded to `defaultLength`
    // unless the reply-length knob or a hook says otherwise.
    struct Reply
    {
        QByteArray bytes;
        int defaultLength = 1203;
    };

    EmulatedDevice(int index, const QHostAddress &address, const Ports &ports, bool allowNonLoopback,
                   QObject *parent = nullptr);
    ~EmulatedDevice() override;

    int index() const { return m_index; }
    QHostAddress address() const { return m_facts.address; }
    QHostAddress originalAddress() const { return m_originalAddress; }
    bool reachable() const { return m_reachable; }
    bool marked() const { return m_marked; }
    void setMarked(bool marked) { m_marked = marked; }
    quint16 port(Role role) const { return m_ports[role]; }

    // Binds the three sockets to address(); on failure names the socket.
    bool bindSockets(QString *error);
    // Takes another address: rebinds from the next turn of the event loop.
    // A refused or failed bind leaves the device out of reach (silent).
    void requestMove(const QHostAddress &address);
    bool send(Role role, const QByteArray &data, const QHostAddress &to, quint16 port);

    bool isRestarting() const;
    void restart();

    // Handles one request that arrived on `role`'s port. `note` says what
    // happened when there is no reply or something worth recording.
    std::optional<Reply> handle(Role role, const QByteArray &request, const QHostAddress &from, QString *note);
    // The datagram that leaves for `reply`: padded or cut to the length
    // the knob (or `hookLength`: -1 minimal, >= 0 fixed) asks for.
    QByteArray wireBytes(const Reply &reply, std::optional<int> hookLength = std::nullopt) const;

    // Knobs and state changes of the control commands; an empty result
    // means done, otherwise the text says what was wrong.
    QString setKnob(const QString &name, const QString &value);
    QString writeImage(int offset, const QByteArray &bytes);
    QByteArray image() const { return m_image; }
    QString setRecordBytes(int offset, const QByteArray &bytes, bool once);
    void setLog(bool errorLog, const QList<emu::LogEntry> &entries);
    void addLog(bool errorLog, const emu::LogEntry &entry);
    QByteArray firmwarePayload() const { return m_fwPayload; }
    // Every firmware packet of the session as it arrived: its index, then
    // "=" for a repeat of the last one stored, "!" for one out of order
    // (not stored); e.g. "0 1 1= 3! 2".
    QString firmwareReceived() const { return m_fwReceived.join(QLatin1Char(' ')); }
    QJsonObject status() const;

signals:
    void datagramArrived(EmulatedDevice *device, int role, const QNetworkDatagram &datagram);
    void event(const QString &line);

private:
    enum Slot
    {
        DeviceLoginSlot,
        MonitorLoginSlot,
        MonitorLogSlot,
        FirmwareLoginSlot,
        SlotCount
    };
    enum class Verdict
    {
        Accepted,
        Wrong,
        Blocked
    };
    enum class LengthMode
    {
        Default,
        Minimal,
        Fixed
    };

    void closeSockets();
    void moveNow(const QHostAddress &address);
    Reply challenge(Slot slot, quint8 type);
    Verdict checkDigest(Slot slot, const QByteArray &request, const QHostAddress &from, const QString &what,
                        bool logSuccess);
    void block();
    Reply blockedReply() const;
    static Reply wrongReply();
    // The digest checked: the blocked or the wrong-password reply, or none
    // when the digest was accepted.
    std::optional<Reply> refusal(Slot slot, const QByteArray &request, const QHostAddress &from, const QString &what,
                                 bool logSuccess);
    Reply deviceInfo() const;
    std::optional<Reply> configRead(const QByteArray &request, const QHostAddress &from);
    std::optional<Reply> defaults(const QByteArray &request, const QHostAddress &from);
    std::optional<Reply> configWrite(const QByteArray &request, const QHostAddress &from);
    Reply recovery(const QByteArray &request, QString *note);
    std::optional<Reply> monitorLogin(const QByteArray &request, const QHostAddress &from);
    std::optional<Reply> logPage(const QByteArray &request, const QHostAddress &from, bool second);
    std::optional<Reply> firmwareLogin(const QByteArray &request, const QHostAddress &from, QString *note);
    std::optional<Reply> firmwarePacket(const QByteArray &request, QString *note);
    Reply firmwareAck(quint8 index, quint8 code) const;
    QByteArray keyCode() const;
    QByteArray recoveryCode() const;
    quint32 uptime() const;
    void resetToDefaults();
    void appendLog(QList<emu::LogEntry> &log, const QString &text);

    int m_index;
    Ports m_ports;
    bool m_allowNonLoopback;
    QHostAddress m_originalAddress;
    std::array<QUdpSocket *, RoleCount> m_sockets{};
    bool m_reachable = false;
    bool m_marked = false;

    emu::DeviceFacts m_facts;
    QByteArray m_name; // the factory image's station name
    quint8 m_snr = 40;
    int m_model = -1;
    emu::Password m_password;
    emu::Password m_factoryPassword;
    quint8 m_addend = PasswordBlockAddend;
    QByteArray m_image;
    QByteArray m_lastPasswordBlock;

    LengthMode m_lengthMode = LengthMode::Default;
    int m_fixedLength = 1203;
    int m_restartMs = 0;
    qint64 m_restartUntil = 0;
    qint64 m_bootMs = 0;
    quint32 m_uptimeBase = 3600;
    int m_restarts = 0;

    QRandomGenerator m_random;
    QByteArray m_nextChallenge;
    std::array<QByteArray, SlotCount> m_pending;

    int m_threshold = 3;
    bool m_blockOnThird = false;
    bool m_gateOnImage = false;
    int m_wrongCount = 0;
    bool m_blocked = false;
    int m_blockCount = 0;
    QByteArray m_keyCode;
    QByteArray m_fixedKeyCode;
    QByteArray m_fixedRecoveryCode;
    bool m_recoveryResetsPassword = false;
    std::optional<QHostAddress> m_defaultsAddress;

    QList<emu::LogEntry> m_errorLog;
    QList<emu::LogEntry> m_successLog;
    std::array<int, 2> m_logCount{{-1, -1}}; // error, success; -1: the real count

    QList<QPair<int, QByteArray>> m_recordBytes;
    QList<QList<QPair<int, QByteArray>>> m_queuedRecords;
    quint32 m_samples = 0;

    bool m_fwSession = false;
    quint8 m_fwExpected = 0;
    int m_fwPackets = 0;
    quint32 m_fwLength = 0;
    QByteArray m_fwVersion;
    QByteArray m_fwPayload;
    QStringList m_fwReceived;
    int m_fwLastIndex = -1;
    quint8 m_fwLastCode = 0;
    bool m_reack = true;
    bool m_ackIndexEcho = true; // false: every firmware ack carries index 0
    bool m_ackOutOfOrder = false;

    int m_configReads = 0;
    int m_configWrites = 0;
    int m_defaultsDone = 0;
    int m_recoveries = 0;
    int m_addressChanges = 0;
    int m_uploads = 0;
};
