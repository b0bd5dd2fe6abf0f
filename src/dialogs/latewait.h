#pragma once

#include <QWidget>

#include <cstdint>
#include <initializer_list>

class DeviceLink;

// The one wait before a login the user starts: while answers to an earlier
// request from link to the same port may still come late (DeviceLink::
// lateAnswersLeftMs), waits out the rest of that time under a wait cursor,
// the windows repainting and their timers running, clicks and keys held, so
// that a late challenge is never taken for this login's own. Returns at once
// when none is due.
//
// False when one of the `watched` windows that showed before the wait was
// closed during it: the command ends there, with nothing sent.
bool waitForLateAnswers(DeviceLink &link, std::uint16_t port, std::initializer_list<QWidget *> watched);
