#pragma once

#include "app/mainwindow.h"

// Marks the main window busy while an exchange waits in a modal dialog, so
// that timer ticks falling meanwhile do not start a second exchange. Ticks
// of live monitoring and background logging that fall in a wait for late
// answers before a login (LateWait) are held and run after it; in a dialog
// they are skipped.
class BusyGuard
{
public:
    enum Kind
    {
        Dialog,
        LateWait,
    };
    explicit BusyGuard(MainWindow *w, Kind kind = Dialog) : m_window(w), m_kind(kind)
    {
        ++m_window->m_busy;
        if (m_kind == LateWait)
            ++m_window->m_lateWait;
    }
    ~BusyGuard()
    {
        --m_window->m_busy;
        if (m_kind == LateWait)
            --m_window->m_lateWait;
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    MainWindow *m_window;
    Kind m_kind;
};
