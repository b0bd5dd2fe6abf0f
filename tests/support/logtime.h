#pragma once

#include <QString>

// The time text of a device-log entry as the log viewers show it: up to
// 63114788 the device's running time, as days and a time of day; above it
// the calendar from 1900-01-01 00:00:00 UTC, `zone` hours on.
QString expectedLogTime(quint32 t, int zone);
