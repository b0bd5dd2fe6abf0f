// One emulator instance: its devices, the broadcast listener, the fault
// hooks, chaos and lossy rules, the control commands and the wire record.
#pragma once

#include "chaos.h"
#include "emulateddevice.h"
#include "lossy.h"
#include "scenario.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>

class QUdpSocket;

class EmulatorCore : public QObject
{
    Q_OBJECT

public:
    explicit EmulatorCore(QObject *parent = nullptr);
    ~EmulatorCore() override;

    // Creates the devices and binds every socket; on failure `error` names
    // the socket or the bad setting.
    bool start(const Scenario &scenario, const QString &recordPath, QString *error);
    const QList<EmulatedDevice *> &devices() const { return m_devices; }

    // Runs one control line and returns its one reply line.
    QString command(const QString &line);

signals:
    // Lines the emulator reports on its own ("event ...").
    void eventLine(const QString &line);
    void quitRequested();

private:
    struct Hook
    {
        enum Kind
        {
            Delay,
            Drop,
            Lose,
            Extra,
            ExtraOther,
            Replace,
            Length,
            Twice,
            AckCode,
            AckIndex,
            LogCount
        };
        int id = 0;
        EmulatedDevice *device = nullptr; // null: every device
        int port = -1;                    // -1: every port
        QByteArray header;                // empty: every request
        int at = -1;                      // request byte 3, -1: any
        Kind kind = Drop;
        int value = 0;
        QByteArray bytes;
        QHostAddress from;
        int remaining = 1; // -1: for good
    };

    void onListenerReadyRead();
    void onDeviceDatagram(EmulatedDevice *device, int role, const QNetworkDatagram &datagram);
    void process(const QList<EmulatedDevice *> &targets, int role, const QNetworkDatagram &datagram,
                 const QString &fallbackNote);
    QList<Hook> takeHooks(EmulatedDevice *device, quint16 port, const QByteArray &request);
    QString changeAddress(EmulatedDevice *device, const QByteArray &request);
    bool sendFromOther(const QHostAddress &from, const QByteArray &data, const QHostAddress &to, quint16 port);
    void writeRecord(const QJsonObject &entry);

    EmulatedDevice *findDevice(const QString &text) const;
    QString addHook(const QString &line, EmulatedDevice *impliedDevice);
    // Takes "[DEVICE] PORT HEADER" off the front of words (DEVICE only when
    // none is implied; "*" for any). Empty on success, else the error reply.
    QString takeExchangeWords(QStringList *words, EmulatedDevice *impliedDevice, EmulatedDevice **device, int *port,
                              QByteArray *header);
    QString addChaos(const QString &line, EmulatedDevice *impliedDevice);
    QString addLossy(const QString &line, EmulatedDevice *impliedDevice);

    QList<EmulatedDevice *> m_devices;
    QUdpSocket *m_listener = nullptr;
    QHash<quint32, QUdpSocket *> m_otherSockets;
    QList<Hook> m_hooks;
    int m_nextHookId = 1;
    emu::ChaosRules m_chaos;
    emu::LossyRules m_lossy;
    QString m_policy = QStringLiteral("all");
    bool m_allowNonLoopback = false;
    EmulatedDevice::Ports m_ports{{30213, 18761, 18786}};
    QFile m_record;
};
