#pragma once

#include "app/mainwindow.h"

// Marks the main window busy while an exchange waits in a modal dialog, so
// that timer ticks falling meanwhile do not start a second exchange.
class BusyGuard
{
public:
    explicit BusyGuard(MainWindow *w) : m_window(w) { ++m_window->m_busy; }
    ~BusyGuard() { --m_window->m_busy; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    MainWindow *m_window;
};
