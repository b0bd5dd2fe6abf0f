#pragma once

#include <QObject>

#include "monitor/monitor.h"

class DeviceLink;

// The monitor window's device-log downloads behind its "Error Log" and
// "Success Log" buttons: on the window's own link (1472-byte datagrams,
// 2048-byte reads), to the device of the last live record, with the password
// handed in with it. Each download that gets a first page opens one more
// viewer, owned by the window.
//
// Attached to a window by whoever lets it talk to devices (the main window);
// a window without one only emits logRequested.
class MonitorLogs : public QObject
{
    Q_OBJECT
public:
    explicit MonitorLogs(Monitor *window);

    DeviceLink &link() { return *monitorLink; }

public slots:
    void download(Monitor::LogKind kind);

private:
    Monitor *window;
    DeviceLink *monitorLink;
};
