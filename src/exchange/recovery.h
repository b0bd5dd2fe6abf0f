#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "exchange/outcome.h"

class DeviceLink;

// Unblocking a device that has locked itself: a RecoveryRequest carrying the
// 16-byte code, from the main window (typed sequence) or from the editor.
namespace exch
{
// The recovery of a blocked device (SendRecovery): a RecoveryRequest with
// the code of the typed 32-character sequence, a read with report and, when
// it found nothing, a wait of up to 1000 ms and a second read with report.
// Done after RecoveryDone; WrongPassword after RecoveryRefused (the
// sequence did not match: the device stays blocked); Refused after any
// other datagram; NoReply.
Outcome sendRecovery(DeviceLink &link, std::uint32_t address, const QString &sequence);

// The editor's recovery request: RecoveryRequest with the 16-byte recovery
// code to DevicePort on the editor's link and the editor's receive.
//   Done     RecoveryDone: the device unblocks itself and restarts
//   Refused  RecoveryRefused, or any other answer (data: the datagram): still blocked
//   NoReply, NotDevice as above
Outcome editorRecovery(DeviceLink &link, const QByteArray &recoveryCode);
} // namespace exch
