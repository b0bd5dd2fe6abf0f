#pragma once

#include <cstdint>

class DeviceLink;
class MainWindow;
class QWidget;

// Before a login the user starts in the main window: waitForLateAnswers
// (dialogs/latewait.h) with the window busy, so that a tick of live
// monitoring or background logging falling meanwhile is held and runs after
// the login. False when the user closed the main window, or `watched` (a
// window the command works in), during the wait: the command ends there,
// with nothing sent.
bool waitOutLateAnswers(MainWindow *window, DeviceLink &link, std::uint16_t port, QWidget *watched = nullptr);
