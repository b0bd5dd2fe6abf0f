// What the emulator serves: devices with their knobs, data and hooks, read
// from a JSON scenario file or from --device options.
#pragma once

#include "deviceimages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct DeviceSetup
{
    QString address;
    QList<QPair<QString, QString>> knobs; // applied in order
    QList<QPair<int, QByteArray>> imageBytes;
    std::optional<QList<emu::LogEntry>> errorLog;
    std::optional<QList<emu::LogEntry>> successLog;
    QStringList hooks; // "PORT HEADER KIND ..." for this device
    QStringList chaos; // "PORT HEADER seed=S ..." for this device
    QStringList lossy; // "PORT seed=S ..." for this device
};

struct Scenario
{
    QList<DeviceSetup> devices;
    QString policy = QStringLiteral("all");
    bool allowNonLoopback = false;
    std::array<quint16, 3> ports{{30213, 18761, 18786}};
    QList<QPair<QString, QString>> knobsForAll; // applied to every device first
    QStringList hooks;                          // full hook syntax
    QStringList chaos;                          // full chaos syntax
    QStringList lossy;                          // full lossy syntax
};

bool parseScenarioJson(const QByteArray &json, Scenario *scenario, QString *error);
// "ADDRESS[,knob=value]..." as given to --device.
bool parseDeviceOption(const QString &text, DeviceSetup *device, QString *error);
bool parsePorts(const QString &text, std::array<quint16, 3> *ports);
