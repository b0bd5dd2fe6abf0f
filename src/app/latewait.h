#pragma once

#include <cstdint>

class DeviceLink;
class MainWindow;

// Before a login the user starts: while answers to an earlier request to the
// same port may still come late, waits out the rest of that time (the window
// repaints, a wait cursor shows, timer ticks and clicks wait), so that a late
// challenge is never taken for this login's own. Returns at once when none
// is due.
void waitOutLateAnswers(MainWindow *window, DeviceLink &link, std::uint16_t port);
