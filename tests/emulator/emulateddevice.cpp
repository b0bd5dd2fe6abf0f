/*
 * Emulates one UDP device. bindSockets opens one socket per role (device, monitor and firmware
 * port) on the device's address, and each received datagram is passed on through datagramArrived.
 * handle() checks the header type, 0, sub and routes the request, by role, to a builder that
 * returns a Reply or nothing, with a note explaining why nothing was returned. Logins follow a
 * fixed order: challenge() stores 16 bytes in a slot, then checkDigest compares the request's
 * digest with loginDigest(challenge, password). Wrong digests count toward block(), which sets the
 * key code that recovery needs. The configuration image, facts, password, logs and firmware
 * session are shared by the handlers, the setKnob/writeImage/setRecordBytes controls and status().
 */
#include "emulateddevice.h"

#include <QJsonArray>
#include <QTimer>
#include <QUdpSocket>

using namespace emu;

namespace
{

// 42 entries is two log pages of 21. appendLog and addLog drop the oldest entries beyond this, and
// setLog keeps only the newest 42.
constexpr int LogCapacity = 42;
// Each page entry is a 4-byte big-endian seconds value followed by 64 text bytes.
constexpr int LogEntrySize = 68;
constexpr int LogPageEntries = 21;
// A page holds a 4-byte header (type 2 at byte 0, sub at byte 2, entry count at byte 3) and 21
// entries: 4 + 21 * 68 = 1432.
constexpr int LogPageMinimal = 4 + LogPageEntries * LogEntrySize; // 1432
// logPage builds 1432 bytes but gives 1472 as the default length. In default mode wireBytes
// therefore adds 40 zero bytes; in minimal mode it sends 1432.
constexpr int LogPageDefault = 1472;

// The configuration's station name (a length byte and a 32-byte area) and
// channel: what the device answers a search with.
constexpr int StationNameLength = 463;
constexpr int StationName = 464;
constexpr int StationNameArea = 32;
constexpr int Channel = 529;

void putStationName(QByteArray &image, const QByteArray &name)
{
    QByteArray area = name.left(StationNameArea);
    image[StationNameLength] = static_cast<char>(area.size());
    area.resize(StationNameArea, '\0');
    image.replace(StationName, StationNameArea, area);
}

// The length byte is read unsigned and capped at 32. A stray length of 200 written through
// writeImage therefore yields the whole 32-byte area and never reads past it.
QByteArray stationName(const QByteArray &image)
{
    return image.mid(StationName, qMin<int>(static_cast<quint8>(image.at(StationNameLength)), StationNameArea));
}

quint8 channel(const QByteArray &image)
{
    return static_cast<quint8>(image.at(Channel));
}

// Used only in bind error messages. Any role other than device or monitor is reported as the
// firmware port.
const char *roleName(int role)
{
    switch (role) {
    case EmulatedDevice::DeviceRole:
        return "device port";
    case EmulatedDevice::MonitorRole:
        return "monitor port";
    default:
        return "firmware port";
    }
}

// A bare 3-byte header type, 0, sub. Callers append their payload to it.
QByteArray frame(quint8 type, quint8 sub)
{
    QByteArray b(3, '\0');
    b[0] = static_cast<char>(type);
    b[2] = static_cast<char>(sub);
    return b;
}

// Case-insensitive. On an unrecognised value it returns false and leaves *out untouched. setKnob
// passes members such as m_blockOnThird straight in, so a bad value keeps the old setting.
bool parseFlag(const QString &value, bool *out)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on")) {
        *out = true;
        return true;
    }
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off")) {
        *out = false;
        return true;
    }
    return false;
}

// Base 0 follows C conventions: "0x10" reads as 16 and "010" as 8. Out-of-range or unparsable
// input leaves *out unchanged.
bool parseNumber(const QString &value, int min, int max, int *out)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

} // namespace

// The generator is seeded from the IPv4 address, so each address produces a repeatable challenge
// sequence unless the seed knob changes it. No socket is opened here; bindSockets must be called
// before the device can receive anything.
EmulatedDevice::EmulatedDevice(int index, const QHostAddress &address, const Ports &ports, bool allowNonLoopback,
                               QObject *parent)
    : QObject(parent), m_index(index), m_ports(ports), m_allowNonLoopback(allowNonLoopback),
      m_originalAddress(plainIPv4(address)), m_random(plainIPv4(address).toIPv4Address())
{
    m_facts = factsFor(plainIPv4(address));
    m_name = QByteArrayLiteral("Tarv ") + m_facts.address.toString().toLatin1();
    m_factoryPassword = Password::fromText(QStringLiteral("admin"));
    m_password = m_factoryPassword;
    m_image = factoryImage(m_facts);
    putStationName(m_image, m_name);
    m_bootMs = monotonicMs();
}

EmulatedDevice::~EmulatedDevice()
{
    closeSockets();
}

// Any previous sockets are closed first, so this also serves to rebind after an address change. If
// any role fails to bind, every socket opened so far is dropped and the device is marked
// unreachable; a partial set is never kept.
bool EmulatedDevice::bindSockets(QString *error)
{
    closeSockets();
    if (!isLoopback(m_facts.address) && !m_allowNonLoopback) {
        *error = QStringLiteral("%1 lies outside 127.0.0.0/8 (the scenario does not allow that)")
                     .arg(m_facts.address.toString());
        m_reachable = false;
        return false;
    }
    for (int role = 0; role < RoleCount; ++role) {
        // Parented to the device, so any socket not yet released goes with it.
        auto *socket = new QUdpSocket(this);
        // The device socket shares its port with the broadcast listener on
        // 0.0.0.0; Linux lets them coexist only when both ask for it.
        if (!socket->bind(m_facts.address, m_ports[role],
                          QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            *error = QStringLiteral("cannot bind %1:%2 (%3): %4")
                         .arg(m_facts.address.toString())
                         .arg(m_ports[role])
                         .arg(QLatin1String(roleName(role)), socket->errorString());
            delete socket;
            closeSockets();
            m_reachable = false;
            return false;
        }
        m_sockets[role] = socket;
        // Drains every pending datagram in one call. Because closeSockets uses deleteLater, the
        // captured pointer stays valid long enough for the identity check below.
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, role]() {
            while (socket->hasPendingDatagrams()) {
                // 65536 exceeds any UDP payload, so no datagram is cut short.
                const QNetworkDatagram d = socket->receiveDatagram(65536);
                emit datagramArrived(this, role, d);
                // A change of address may have closed this socket meanwhile.
                if (m_sockets[role] != socket)
                    break;
            }
        });
    }
    m_reachable = true;
    return true;
}

// Disconnecting stops further readyRead delivery to this object. deleteLater is used rather than
// delete because this can run inside the socket's own readyRead handler. Nulling the slot makes
// send() fail and ends the drain loop.
void EmulatedDevice::closeSockets()
{
    for (auto &socket : m_sockets) {
        if (socket) {
            socket->disconnect(this);
            socket->close();
            socket->deleteLater();
            socket = nullptr;
        }
    }
}

// Deferred through a zero-delay timer, so the sockets serving the request currently being handled
// stay open until control returns to the event loop.
void EmulatedDevice::requestMove(const QHostAddress &address)
{
    const QHostAddress target = plainIPv4(address);
    QTimer::singleShot(0, this, [this, target]() { moveNow(target); });
}

// The new address is kept and counted even when binding fails. status() then shows it with
// reachable false, and the event line carries the bind error.
void EmulatedDevice::moveNow(const QHostAddress &address)
{
    const QString old = m_facts.address.toString();
    closeSockets();
    m_facts.address = address;
    ++m_addressChanges;
    QString error;
    if (bindSockets(&error))
        emit event(QStringLiteral("event address %1 %2").arg(old, address.toString()));
    else
        emit event(QStringLiteral("event unreachable %1 %2: %3").arg(old, address.toString(), error));
}

// Returns false when the role has no socket (not bound, or the device is unreachable), when a
// non-loopback destination is not allowed, or when fewer bytes than given were written.
bool EmulatedDevice::send(Role role, const QByteArray &data, const QHostAddress &to, quint16 port)
{
    QUdpSocket *socket = m_sockets[role];
    if (!socket)
        return false;
    // Nothing leaves loopback unless the scenario allows it.
    if (!isLoopback(to) && !m_allowNonLoopback)
        return false;
    return socket->writeDatagram(data, plainIPv4(to), port) == data.size();
}

bool EmulatedDevice::isRestarting() const
{
    return monotonicMs() < m_restartUntil;
}

// The boot time is set to the end of the restart window, so uptime counts from when the restart
// finishes. For example, with restartMs 3000 at time T, the device is restarting until T+3000 and
// reads uptime 1 + 2 = 3 at T+5500. Clearing the challenges makes digests computed before the
// restart fail, and the firmware session ends.
void EmulatedDevice::restart()
{
    ++m_restarts;
    m_restartUntil = monotonicMs() + m_restartMs;
    m_bootMs = m_restartUntil;
    m_uptimeBase = 1;
    for (auto &challenge : m_pending)
        challenge.clear();
    m_fwSession = false;
    m_fwLastIndex = -1;
}

quint32 EmulatedDevice::uptime() const
{
    // The clamp keeps uptime at m_uptimeBase during the restart window instead of turning a
    // negative difference into a huge quint32.
    const qint64 ms = qMax<qint64>(0, monotonicMs() - m_bootMs);
    return m_uptimeBase + static_cast<quint32>(ms / 1000);
}

// Stamps the entry with the current uptime and stores at most 64 Latin-1 bytes of text.
void EmulatedDevice::appendLog(QList<LogEntry> &log, const QString &text)
{
    log.append(LogEntry{uptime(), text.toLatin1().left(64)});
    while (log.size() > LogCapacity)
        log.removeFirst();
}

// Returns nothing when no reply should go out, with the reason in *note. The minimum lengths
// follow the request layouts: 19 is the header plus a 16-byte digest. A configuration write adds
// 1098 image bytes. A firmware login adds model (19), version (20..22) and a 4-byte length
// (23..26). A firmware packet needs index (3) and marker (4).
std::optional<EmulatedDevice::Reply> EmulatedDevice::handle(Role role, const QByteArray &request,
                                                            const QHostAddress &from, QString *note)
{
    if (request.size() < 3 || request.at(1) != 0) {
        *note = QStringLiteral("short or foreign");
        return std::nullopt;
    }
    const auto type = static_cast<quint8>(request.at(0));
    const auto sub = static_cast<quint8>(request.at(2));
    // A request whose type and sub match but which is too short falls through to the end. It keeps
    // the note "short", because "unknown request" is written only over an empty note.
    auto needs = [&](int length) {
        if (request.size() >= length)
            return true;
        *note = QStringLiteral("short");
        return false;
    };
    switch (role) {
    case DeviceRole:
        if (type == 73 && sub == 0)
            return deviceInfo();
        if (type == 1 && sub == 1)
            return challenge(DeviceLoginSlot, 1);
        if (type == 1 && sub == 3 && needs(19))
            return configRead(request, from);
        if (type == 1 && sub == 8 && needs(19))
            return defaults(request, from);
        if (type == 1 && sub == 9 && needs(19 + 1098))
            return configWrite(request, from);
        if (type == 2 && sub == 7 && needs(19))
            return recovery(request, note);
        break;
    case MonitorRole:
        if (type == 1 && sub == 1)
            return challenge(MonitorLoginSlot, 1);
        if (type == 1 && sub == 3 && needs(19))
            return monitorLogin(request, from);
        if (type == 2 && sub == 1)
            return challenge(MonitorLogSlot, 2);
        if (type == 2 && (sub == 12 || sub == 11) && needs(19))
            return logPage(request, from, false);
        if (type == 2 && (sub == 140 || sub == 139) && needs(19))
            return logPage(request, from, true);
        break;
    case FirmwareRole:
        if (type == 1 && sub == 1)
            return challenge(FirmwareLoginSlot, 1);
        if (type == 1 && sub == 3 && needs(27))
            return firmwareLogin(request, from, note);
        if (type == 2 && sub == 1 && needs(5))
            return firmwarePacket(request, note);
        break;
    default:
        break;
    }
    if (note->isEmpty())
        *note = QStringLiteral("unknown request");
    return std::nullopt;
}

// The hook length wins over the mode, and a negative hook means the reply's own size. Otherwise
// the mode decides: Minimal uses the built size, Fixed uses the knob value, and Default uses
// reply.defaultLength. Bytes are then cut or zero-padded to that length. For example, a 1432-byte
// log page under Fixed 1000 sends its first 1000 bytes.
QByteArray EmulatedDevice::wireBytes(const Reply &reply, std::optional<int> hookLength) const
{
    int length = reply.defaultLength;
    if (hookLength)
        length = *hookLength < 0 ? int(reply.bytes.size()) : *hookLength;
    else if (m_lengthMode == LengthMode::Minimal)
        length = int(reply.bytes.size());
    else if (m_lengthMode == LengthMode::Fixed)
        length = m_fixedLength;
    QByteArray out = reply.bytes.left(length);
    out.resize(length, '\0');
    return out;
}

// A one-shot challenge set by the nextChallenge knob is used before any random one. Storing the
// challenge replaces the slot's previous one, so only the newest challenge per slot is valid. The
// reply is type, 0, 2 followed by the 16 bytes.
EmulatedDevice::Reply EmulatedDevice::challenge(Slot slot, quint8 type)
{
    QByteArray c;
    if (!m_nextChallenge.isEmpty()) {
        c = m_nextChallenge;
        m_nextChallenge.clear();
    } else {
        c.resize(16);
        for (int i = 0; i < 16; ++i)
            c[i] = static_cast<char>(m_random.bounded(256));
    }
    m_pending[slot] = c;
    return Reply{frame(type, 2) + c};
}

// A blocked device refuses before comparing anything, so further attempts neither count nor log.
// The digest sits in bytes 3..18. A success resets the wrong count but leaves the challenge
// pending, so the same digest is accepted again until a new challenge or a restart replaces it.
EmulatedDevice::Verdict EmulatedDevice::checkDigest(Slot slot, const QByteArray &request, const QHostAddress &from,
                                                    const QString &what, bool logSuccess)
{
    if (m_blocked)
        return Verdict::Blocked;
    const QByteArray digest = request.mid(3, 16);
    // A digest with no challenge pending is wrong whatever it holds.
    if (!m_pending[slot].isEmpty() && digest == loginDigest(m_pending[slot], m_password)) {
        m_wrongCount = 0;
        if (logSuccess)
            appendLog(m_successLog, QStringLiteral("%1 login from %2").arg(what, plainIPv4(from).toString()));
        return Verdict::Accepted;
    }
    ++m_wrongCount;
    appendLog(m_errorLog, QStringLiteral("Bad password (%1) from %2").arg(what, plainIPv4(from).toString()));
    // With the badPasswordGate knob on, blocking also requires image byte 449 to be nonzero. With
    // the knob off, blocking is always possible.
    const bool gateOpen = !m_gateOnImage || m_image.at(449) != 0;
    // For example, with threshold 3 and blockOnThird off, the third wrong digest blocks the device
    // but still gets the wrong-password reply, and the fourth gets the blocked reply. With
    // blockOnThird on, the third wrong digest already gets the blocked reply.
    if (m_wrongCount >= m_threshold && gateOpen) {
        block();
        if (m_blockOnThird)
            return Verdict::Blocked;
    }
    return Verdict::Wrong;
}

// Idempotent while blocked. Without a fixed code, the key code is md5 of the serial plus the low
// byte of the block count, so each new block of the same device gives a different code.
void EmulatedDevice::block()
{
    if (m_blocked)
        return;
    m_blocked = true;
    ++m_blockCount;
    if (!m_fixedKeyCode.isEmpty())
        m_keyCode = m_fixedKeyCode;
    else
        m_keyCode = md5(m_facts.serial + QByteArray(1, static_cast<char>(m_blockCount & 0xFF)));
}

// Returns 16 zero bytes when no key code is set.
QByteArray EmulatedDevice::keyCode() const
{
    return m_keyCode.isEmpty() ? QByteArray(16, '\0') : m_keyCode;
}

// Derived from the key code unless a fixed recovery code was set, so it changes with each block.
QByteArray EmulatedDevice::recoveryCode() const
{
    return m_fixedRecoveryCode.isEmpty() ? md5(keyCode()) : m_fixedRecoveryCode;
}

EmulatedDevice::Reply EmulatedDevice::blockedReply() const
{
    return Reply{frame(1, 5) + keyCode()};
}

EmulatedDevice::Reply EmulatedDevice::wrongReply()
{
    return Reply{frame(1, 4)};
}

// Returns a reply only when the digest is refused; an empty result means accepted, and the caller
// goes on to serve the request.
std::optional<EmulatedDevice::Reply> EmulatedDevice::refusal(Slot slot, const QByteArray &request,
                                                             const QHostAddress &from, const QString &what,
                                                             bool logSuccess)
{
    switch (checkDigest(slot, request, from, what, logSuccess)) {
    case Verdict::Blocked:
        return blockedReply();
    case Verdict::Wrong:
        return wrongReply();
    case Verdict::Accepted:
        break;
    }
    return std::nullopt;
}

// Layout of the 51 bytes: type 73 at byte 0, address 3..6, snr 7, serial 8..13, firmware 14..16,
// name length 17, name 18..49, channel 50. Name and channel come from the current image, so
// configuration writes and knobs show up in search answers.
EmulatedDevice::Reply EmulatedDevice::deviceInfo() const
{
    QByteArray b(51, '\0');
    b[0] = 73;
    writeAddress(b, 3, m_facts.address);
    b[7] = static_cast<char>(m_snr);
    for (int i = 0; i < 6; ++i)
        b[8 + i] = m_facts.serial.at(i);
    for (int i = 0; i < 3; ++i)
        b[14 + i] = m_facts.firmware.at(i);
    // The name and channel of the configuration the device runs now.
    const QByteArray name = stationName(m_image);
    b[17] = static_cast<char>(name.size());
    b.replace(18, name.size(), name);
    b[50] = static_cast<char>(channel(m_image));
    return Reply{b};
}

// The reply is 1, 0, 6 followed by the whole 1200-byte image.
std::optional<EmulatedDevice::Reply> EmulatedDevice::configRead(const QByteArray &request, const QHostAddress &from)
{
    if (std::optional<Reply> refused = refusal(DeviceLoginSlot, request, from, QStringLiteral("Configuration"), true))
        return refused;
    ++m_configReads;
    return Reply{frame(1, 6) + m_image};
}

// The reset comes before restart(), so the restored password and image apply once the device is
// back up.
std::optional<EmulatedDevice::Reply> EmulatedDevice::defaults(const QByteArray &request, const QHostAddress &from)
{
    if (std::optional<Reply> refused = refusal(DeviceLoginSlot, request, from, QStringLiteral("Defaults"), true))
        return refused;
    ++m_defaultsDone;
    resetToDefaults();
    restart();
    return Reply{QByteArray::fromHex("01000676051749")};
}

// With a defaults address set, the image is built for that address and the move is requested. The
// station name is then taken from m_name, so a name changed only by a configuration write is
// replaced, while the name knob's value survives.
void EmulatedDevice::resetToDefaults()
{
    m_password = m_factoryPassword;
    if (m_defaultsAddress) {
        DeviceFacts facts = m_facts;
        facts.address = *m_defaultsAddress;
        m_image = factoryImage(facts);
        requestMove(*m_defaultsAddress);
    } else {
        m_image = factoryImage(m_facts);
    }
    putStationName(m_image, m_name);
}

// Request bytes 19..1116 replace image bytes 0..1097; the pass-through area 1098..1199 is kept.
// The owned bytes are then written back over the incoming ones. The 16-byte password block at 409
// is decoded into the new password and then zeroed in the stored image, so a later configuration
// read never returns it.
std::optional<EmulatedDevice::Reply> EmulatedDevice::configWrite(const QByteArray &request, const QHostAddress &from)
{
    if (std::optional<Reply> refused =
            refusal(DeviceLoginSlot, request, from, QStringLiteral("Configuration write"), true))
        return refused;
    // The device takes the bytes the editor owns (0..1097) and keeps its own.
    m_image.replace(0, 1098, request.mid(19, 1098));
    applyOwnedBytes(m_image, m_facts);
    m_lastPasswordBlock = m_image.mid(409, 16);
    m_password = decodePasswordBlock(m_lastPasswordBlock, m_facts.serial, m_addend);
    m_image.replace(409, 16, QByteArray(16, '\0'));
    ++m_configWrites;
    restart();
    return Reply{frame(1, 3)};
}

// Succeeds only while blocked and with a matching code. It then clears the block, the wrong count
// and the key code, optionally restores the factory password, and restarts. Any other case gets 2,
// 0, 4 and a note saying which check failed.
EmulatedDevice::Reply EmulatedDevice::recovery(const QByteArray &request, QString *note)
{
    if (!m_blocked || request.mid(3, 16) != recoveryCode()) {
        *note = m_blocked ? QStringLiteral("wrong recovery code") : QStringLiteral("not blocked");
        return Reply{frame(2, 4)};
    }
    m_blocked = false;
    m_wrongCount = 0;
    m_keyCode.clear();
    ++m_recoveries;
    if (m_recoveryResetsPassword)
        m_password = m_factoryPassword;
    restart();
    return Reply{frame(2, 3)};
}

// The sample count is raised before the record is built, so the first record is sample 1. In
// monitorRecord that gives wobble index (1 + 5) % 6 = 0, i.e. quality 30.
std::optional<EmulatedDevice::Reply> EmulatedDevice::monitorLogin(const QByteArray &request, const QHostAddress &from)
{
    if (std::optional<Reply> refused = refusal(MonitorLoginSlot, request, from, QStringLiteral("Monitor"), true))
        return refused;
    ++m_samples;
    QByteArray record = monitorRecord(m_facts, uptime(), m_samples);
    auto overlay = [&record](const QList<QPair<int, QByteArray>> &patches) {
        for (const auto &patch : patches)
            record.replace(patch.first, patch.second.size(), patch.second);
    };
    // Persistent patches are applied in the order they were added, then at most one queued set,
    // which is consumed. Later patches overwrite earlier ones at the same offsets.
    overlay(m_recordBytes);
    if (!m_queuedRecords.isEmpty())
        overlay(m_queuedRecords.takeFirst());
    return Reply{frame(1, 6) + record.left(MonitorRecordSize)};
}

// Sub with its top bit cleared selects the log: 12 and 140 are the error log, 11 and 139 the
// success log. 139 and 140 serve the second page. For example, with 25 entries, page one holds
// entries 0..20, page two holds 21..24, and both report a count of 25 unless a count knob
// overrides it.
std::optional<EmulatedDevice::Reply> EmulatedDevice::logPage(const QByteArray &request, const QHostAddress &from,
                                                             bool second)
{
    const auto sub = static_cast<quint8>(request.at(2));
    const bool errorLog = (sub & 0x7F) == 12;
    if (std::optional<Reply> refused = refusal(MonitorLogSlot, request, from, QStringLiteral("Log"), false))
        return refused;
    const QList<LogEntry> &log = errorLog ? m_errorLog : m_successLog;
    // A count knob of -1 (auto) reports the real size. The count byte is capped at 255.
    const int count = m_logCount[errorLog ? 0 : 1] >= 0 ? m_logCount[errorLog ? 0 : 1] : int(log.size());
    QByteArray page(LogPageMinimal, '\0');
    page[0] = 2;
    page[2] = static_cast<char>(sub);
    page[3] = static_cast<char>(qMin(count, 255));
    const int first = second ? LogPageEntries : 0;
    for (int k = 0; k < LogPageEntries && first + k < log.size(); ++k) {
        const LogEntry &entry = log.at(first + k);
        const int offset = 4 + LogEntrySize * k;
        writeBe32(page, offset, entry.seconds);
        page.replace(offset + 4, qMin<int>(entry.text.size(), 64), entry.text.left(64));
    }
    return Reply{page, LogPageDefault};
}

// When a model is set, request byte 19 must match it. A mismatch gets 1, 0, 3 plus 0x76 and opens
// no session. On success, the version from bytes 20..22 is kept aside and applied only when the
// upload completes.
std::optional<EmulatedDevice::Reply> EmulatedDevice::firmwareLogin(const QByteArray &request, const QHostAddress &from,
                                                                   QString *note)
{
    if (std::optional<Reply> refused = refusal(FirmwareLoginSlot, request, from, QStringLiteral("Firmware"), true))
        return refused;
    QByteArray reply = frame(1, 3);
    if (m_model >= 0 && static_cast<quint8>(request.at(19)) != m_model) {
        *note = QStringLiteral("firmware for another model");
        return Reply{reply + QByteArray(1, 0x76)};
    }
    m_fwSession = true;
    m_fwExpected = 0;
    m_fwPackets = 0;
    m_fwLength = readBe32(request, 23);
    m_fwVersion = request.mid(20, 3);
    m_fwPayload.clear();
    m_fwReceived.clear();
    m_fwLastIndex = -1;
    return Reply{reply + QByteArray(1, 0x05)};
}

// Layout: header 2, 0, 1, then the index (or 0 when echo is off), 0x17, and the code.
EmulatedDevice::Reply EmulatedDevice::firmwareAck(quint8 index, quint8 code) const
{
    QByteArray b = frame(2, 1);
    b.append(static_cast<char>(m_ackIndexEcho ? index : 0));
    b.append(static_cast<char>(0x17));
    b.append(static_cast<char>(code));
    return Reply{b};
}

// A blocked device acks every packet with code 0x17 before any session check. Packets count only
// when a session is open, byte 4 is 0x17 and the index is the expected one. For example, length
// 2500 needs 3 packets (3072 >= 2500): the first two are acked with 5, the third with 0x49, and
// the device then restarts. Because restart() ends the session, later packets get "no firmware
// session".
std::optional<EmulatedDevice::Reply> EmulatedDevice::firmwarePacket(const QByteArray &request, QString *note)
{
    const auto index = static_cast<quint8>(request.at(3));
    if (m_blocked)
        return firmwareAck(index, 0x17);
    const bool wellFormed = m_fwSession && static_cast<quint8>(request.at(4)) == 0x17;
    if (wellFormed && index == m_fwExpected) {
        QByteArray data = request.mid(5, 1024);
        data.resize(1024, '\0');
        m_fwPayload.append(data);
        m_fwReceived.append(QString::number(index));
        ++m_fwPackets;
        // The expected index wraps at 256, so after packet 255 the next expected index is 0.
        m_fwExpected = static_cast<quint8>(m_fwExpected + 1);
        m_fwLastIndex = index;
        // The product is computed in 64 bits, so it cannot overflow whatever length was announced.
        if (quint64(1024) * quint64(m_fwPackets) >= m_fwLength) {
            m_fwLastCode = 0x49;
            m_facts.firmware = m_fwVersion;
            applyOwnedBytes(m_image, m_facts);
            ++m_uploads;
            *note = QStringLiteral("upload complete");
            restart();
        } else {
            m_fwLastCode = 5;
        }
        return firmwareAck(index, m_fwLastCode);
    }
    // m_fwLastIndex starts at -1, which no quint8 index equals, so a repeat is only possible after
    // an accepted packet. The repeat is marked with '=' in the received list.
    if (wellFormed && m_fwLastIndex == index) {
        m_fwReceived.append(QString::number(index) + QLatin1Char('='));
        *note = QStringLiteral("repeat");
        if (!m_reack)
            return std::nullopt;
        return firmwareAck(index, m_fwLastCode);
    }
    // Out-of-order packets in an open session are marked with '!'. Packets outside a session are
    // not recorded.
    if (wellFormed)
        m_fwReceived.append(QString::number(index) + QLatin1Char('!'));
    *note = !m_fwSession ? QStringLiteral("no firmware session") : QStringLiteral("out of order");
    if (m_ackOutOfOrder)
        return firmwareAck(index, 0x62);
    return std::nullopt;
}

// Returns an empty string on success, otherwise a message. Names and most values are trimmed, but
// the password knobs and the name use the raw value, so surrounding spaces become part of the
// password or name.
QString EmulatedDevice::setKnob(const QString &rawName, const QString &value)
{
    const QString name = rawName.trimmed();
    const QString v = value.trimmed();
    bool flag = false;
    int number = 0;
    auto badValue = [&]() {
        return QStringLiteral("bad value for %1: '%2'").arg(name, value);
    };

    if (name == QLatin1String("password")) {
        m_password = Password::fromText(value);
    } else if (name == QLatin1String("factoryPassword")) {
        m_factoryPassword = Password::fromText(value);
    } else if (name == QLatin1String("name")) {
        // The Latin-1 round trip rejects characters that toLatin1 cannot represent.
        const QByteArray latin = value.toLatin1();
        if (latin.size() > 32 || QString::fromLatin1(latin) != value)
            return QStringLiteral("name must be at most 32 Latin-1 characters");
        m_name = latin;
        putStationName(m_image, m_name);
    } else if (name == QLatin1String("serial")) {
        QByteArray serial;
        if (!parseHexExact(v, 6, &serial))
            return QStringLiteral("serial must be 12 hexadecimal digits");
        m_facts.serial = serial;
        applyOwnedBytes(m_image, m_facts);
    } else if (name == QLatin1String("firmware")) {
        const QStringList parts = v.split(QLatin1Char('.'));
        QByteArray fw;
        for (const QString &part : parts) {
            if (!parseNumber(part, 0, 255, &number))
                return badValue();
            fw.append(static_cast<char>(number));
        }
        if (fw.size() != 3)
            return badValue();
        m_facts.firmware = fw;
        applyOwnedBytes(m_image, m_facts);
    } else if (name == QLatin1String("snr")) {
        if (!parseNumber(v, 0, 255, &number))
            return badValue();
        m_snr = static_cast<quint8>(number);
    } else if (name == QLatin1String("channel")) {
        if (!parseNumber(v, 0, 255, &number))
            return badValue();
        m_facts.channel = static_cast<quint8>(number);
        // Written straight into the image byte, so values outside 1..13 (which factoryImage would
        // replace with 6) reach search answers as given.
        m_image[Channel] = static_cast<char>(number);
    } else if (name == QLatin1String("model")) {
        if (v == QLatin1String("none") || v.isEmpty())
            m_model = -1;
        else if (parseNumber(v, 0, 255, &number))
            m_model = number;
        else
            return badValue();
    } else if (name == QLatin1String("hasEth1") || name == QLatin1String("hasWlan1")) {
        if (!parseFlag(v, &flag))
            return badValue();
        (name == QLatin1String("hasEth1") ? m_facts.hasEth1 : m_facts.hasWlan1) = flag;
        applyOwnedBytes(m_image, m_facts);
    } else if (name == QLatin1String("replyLength")) {
        if (v == QLatin1String("default"))
            m_lengthMode = LengthMode::Default;
        else if (v == QLatin1String("minimal"))
            m_lengthMode = LengthMode::Minimal;
        else if (parseNumber(v, 0, 65507, &number)) {
            m_lengthMode = LengthMode::Fixed;
            m_fixedLength = number;
        } else
            return badValue();
    } else if (name == QLatin1String("restartMs")) {
        if (!parseNumber(v, 0, 3600000, &number))
            return badValue();
        m_restartMs = number;
    } else if (name == QLatin1String("threshold")) {
        if (!parseNumber(v, 1, 1000000, &number))
            return badValue();
        m_threshold = number;
    } else if (name == QLatin1String("blockOnThird")) {
        if (!parseFlag(v, &m_blockOnThird))
            return badValue();
    } else if (name == QLatin1String("badPasswordGate")) {
        if (!parseFlag(v, &m_gateOnImage))
            return badValue();
    } else if (name == QLatin1String("blocked")) {
        if (!parseFlag(v, &flag))
            return badValue();
        // Clearing resets the same state as a recovery, but without a restart, a password reset or
        // a recovery count.
        if (flag) {
            block();
        } else {
            m_blocked = false;
            m_wrongCount = 0;
            m_keyCode.clear();
        }
    } else if (name == QLatin1String("wrongCount")) {
        if (!parseNumber(v, 0, 1000000, &m_wrongCount))
            return badValue();
    } else if (name == QLatin1String("keyCode") || name == QLatin1String("recoveryCode")) {
        QByteArray code;
        // "auto" leaves the code empty, which brings back the derived key or recovery code.
        if (v != QLatin1String("auto") && !parseHexExact(v, 16, &code))
            return QStringLiteral("%1 must be 32 hexadecimal digits or auto").arg(name);
        if (name == QLatin1String("keyCode")) {
            m_fixedKeyCode = code;
            // Setting a code while blocked replaces the current key code; "auto" while blocked
            // keeps the current one until the next block.
            if (m_blocked && !code.isEmpty())
                m_keyCode = code;
        } else {
            m_fixedRecoveryCode = code;
        }
    } else if (name == QLatin1String("recoveryResetsPassword")) {
        if (!parseFlag(v, &m_recoveryResetsPassword))
            return badValue();
    } else if (name == QLatin1String("reack")) {
        if (!parseFlag(v, &m_reack))
            return badValue();
    } else if (name == QLatin1String("ackIndex")) {
        if (v == QLatin1String("echo"))
            m_ackIndexEcho = true;
        else if (v == QLatin1String("0"))
            m_ackIndexEcho = false;
        else
            return QStringLiteral("ackIndex must be echo or 0");
    } else if (name == QLatin1String("ackOutOfOrder")) {
        if (!parseFlag(v, &m_ackOutOfOrder))
            return badValue();
    } else if (name == QLatin1String("addend")) {
        if (!parseNumber(v, 0, 255, &number))
            return badValue();
        m_addend = static_cast<quint8>(number);
    } else if (name == QLatin1String("seed")) {
        bool ok = false;
        const quint32 seed = v.toUInt(&ok, 0);
        if (!ok)
            return badValue();
        // Reseeding makes the following random challenges repeatable. A pending nextChallenge is
        // still used first.
        m_random.seed(seed);
    } else if (name == QLatin1String("nextChallenge")) {
        QByteArray c;
        if (!parseHexExact(v, 16, &c))
            return QStringLiteral("nextChallenge must be 32 hexadecimal digits");
        m_nextChallenge = c;
    } else if (name == QLatin1String("defaultsAddress")) {
        if (v == QLatin1String("keep") || v.isEmpty()) {
            m_defaultsAddress.reset();
        } else {
            QHostAddress a;
            if (!a.setAddress(v) || a.protocol() != QAbstractSocket::IPv4Protocol)
                return badValue();
            m_defaultsAddress = a;
        }
    } else if (name == QLatin1String("errorLogCount") || name == QLatin1String("successLogCount")) {
        // Slot 0 is the error log and slot 1 the success log; -1 means report the real size.
        int &slot = m_logCount[name == QLatin1String("errorLogCount") ? 0 : 1];
        if (v == QLatin1String("auto"))
            slot = -1;
        else if (!parseNumber(v, 0, 255, &slot))
            return badValue();
    } else if (name == QLatin1String("marked")) {
        if (!parseFlag(v, &m_marked))
            return badValue();
    } else {
        return QStringLiteral("unknown knob '%1'").arg(name);
    }
    return QString();
}

// Writes raw bytes with no re-application of owned bytes, so even the serial and firmware bytes
// can be overwritten.
QString EmulatedDevice::writeImage(int offset, const QByteArray &bytes)
{
    if (offset < 0 || offset + bytes.size() > ImageSize)
        return QStringLiteral("image bytes out of range");
    m_image.replace(offset, bytes.size(), bytes);
    return QString();
}

QString EmulatedDevice::setRecordBytes(int offset, const QByteArray &bytes, bool once)
{
    if (offset < 0 || offset + bytes.size() > MonitorRecordSize)
        return QStringLiteral("record bytes out of range");
    // Each once-call queues a separate patch set; monitor logins consume the queued sets one per
    // login, oldest first.
    if (once)
        m_queuedRecords.append({qMakePair(offset, bytes)});
    else
        m_recordBytes.append(qMakePair(offset, bytes));
    return QString();
}

void EmulatedDevice::setLog(bool errorLog, const QList<LogEntry> &entries)
{
    QList<LogEntry> &log = errorLog ? m_errorLog : m_successLog;
    // Keeps only the newest 42 of the given entries.
    log = entries.mid(qMax<int>(0, entries.size() - LogCapacity));
}

// The entry is stored as given; text longer than 64 bytes is cut only when a log page is built.
void EmulatedDevice::addLog(bool errorLog, const LogEntry &entry)
{
    QList<LogEntry> &log = errorLog ? m_errorLog : m_successLog;
    log.append(entry);
    while (log.size() > LogCapacity)
        log.removeFirst();
}

QJsonObject EmulatedDevice::status() const
{
    QJsonObject o;
    o[QStringLiteral("index")] = m_index;
    o[QStringLiteral("address")] = m_facts.address.toString();
    o[QStringLiteral("originalAddress")] = m_originalAddress.toString();
    o[QStringLiteral("reachable")] = m_reachable;
    o[QStringLiteral("marked")] = m_marked;
    o[QStringLiteral("name")] = QString::fromLatin1(stationName(m_image));
    o[QStringLiteral("serial")] = hexText(m_facts.serial);
    o[QStringLiteral("firmware")] = QStringLiteral("%1.%2.%3")
                                        .arg(static_cast<quint8>(m_facts.firmware.at(0)))
                                        .arg(static_cast<quint8>(m_facts.firmware.at(1)))
                                        .arg(static_cast<quint8>(m_facts.firmware.at(2)));
    o[QStringLiteral("snr")] = m_snr;
    o[QStringLiteral("channel")] = channel(m_image);
    o[QStringLiteral("model")] = m_model;
    o[QStringLiteral("password")] = m_password.text();
    o[QStringLiteral("passwordLength")] = m_password.length;
    o[QStringLiteral("passwordHex")] = hexText(m_password.chars);
    o[QStringLiteral("lastPasswordBlock")] = hexText(m_lastPasswordBlock);
    o[QStringLiteral("addend")] = m_addend;
    o[QStringLiteral("wrongCount")] = m_wrongCount;
    o[QStringLiteral("blocked")] = m_blocked;
    o[QStringLiteral("blockCount")] = m_blockCount;
    // Key and recovery codes are reported only while blocked.
    o[QStringLiteral("keyCode")] = m_blocked ? hexText(keyCode()) : QString();
    o[QStringLiteral("recoveryCode")] = m_blocked ? hexText(recoveryCode()) : QString();
    o[QStringLiteral("restarting")] = isRestarting();
    o[QStringLiteral("restarts")] = m_restarts;
    o[QStringLiteral("uptime")] = static_cast<qint64>(uptime());
    QJsonObject pending;
    const char *slotNames[SlotCount] = {"device", "monitor", "log", "firmware"};
    for (int s = 0; s < SlotCount; ++s)
        pending[QLatin1String(slotNames[s])] = hexText(m_pending[s]);
    o[QStringLiteral("challenges")] = pending;
    o[QStringLiteral("configReads")] = m_configReads;
    o[QStringLiteral("configWrites")] = m_configWrites;
    o[QStringLiteral("defaultsDone")] = m_defaultsDone;
    o[QStringLiteral("recoveries")] = m_recoveries;
    o[QStringLiteral("addressChanges")] = m_addressChanges;
    o[QStringLiteral("monitorSamples")] = static_cast<qint64>(m_samples);
    o[QStringLiteral("errorLogCount")] = int(m_errorLog.size());
    o[QStringLiteral("successLogCount")] = int(m_successLog.size());
    o[QStringLiteral("imageMd5")] = hexText(md5(m_image));
    o[QStringLiteral("fwSession")] = m_fwSession;
    o[QStringLiteral("fwExpected")] = m_fwExpected;
    o[QStringLiteral("fwPackets")] = m_fwPackets;
    o[QStringLiteral("fwLength")] = static_cast<qint64>(m_fwLength);
    o[QStringLiteral("fwStored")] = int(m_fwPayload.size());
    // Hashes only up to the announced length. For example, with length 2500 and 3072 bytes stored,
    // the zero padding after byte 2500 is left out of the hash.
    o[QStringLiteral("fwPayloadMd5")] =
        hexText(md5(m_fwPayload.left(int(qMin<quint64>(m_fwLength, m_fwPayload.size())))));
    o[QStringLiteral("uploads")] = m_uploads;
    return o;
}
