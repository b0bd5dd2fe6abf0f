#pragma once

#include <QList>

class QSignalSpy;

// The report flag of every gaveUp(bool) a spy caught, in order.
QList<bool> gaveUps(const QSignalSpy &spy);
