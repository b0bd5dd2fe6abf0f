/*
 * Runs the emulator. It owns every emulated device, a wildcard listener on the device port that
 * catches broadcasts, one-shot or counted hooks, chaos and lossy rules, and an optional JSON-lines
 * record. start() builds all of these from a scenario. Each datagram, whether from the listener or
 * from a device socket, goes through process(): lossy in-drop, restart check, hooks and chaos, the
 * device's own handling, edits of the reply, a record entry, and then the sends, either at once or
 * on timers. command() parses text control lines into the same hook, chaos, lossy and knob
 * functions.
 */
#include "emulatorcore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

using namespace emu;

namespace
{

// Splits off the first `count` words; `rest` gets the text after them
// (one separating blank removed, inner blanks kept).
QStringList takeWords(const QString &line, int count, QString *rest)
{
    // Stops early when the line runs out, so fewer than `count` words can come back. Only one
    // blank after the last word is removed. For example, takeWords("set  a   b", 1) gives ["set"]
    // with rest " a   b".
    QStringList words;
    int pos = 0;
    const int n = int(line.size());
    while (int(words.size()) < count) {
        while (pos < n && line.at(pos).isSpace())
            ++pos;
        if (pos >= n)
            break;
        const int start = pos;
        while (pos < n && !line.at(pos).isSpace())
            ++pos;
        words << line.mid(start, pos - start);
    }
    if (rest)
        *rest = pos < n ? line.mid(pos + 1) : QString();
    return words;
}

QString errorReply(const QString &text)
{
    return QStringLiteral("error ") + text;
}

QString okOrError(const QString &problem)
{
    return problem.isEmpty() ? QStringLiteral("ok") : errorReply(problem);
}

bool toInt(const QString &text, int *out)
{
    // Base 0 accepts C-style prefixes, so "0x10" reads as 16.
    bool ok = false;
    *out = text.toInt(&ok, 0);
    return ok;
}

} // namespace

EmulatorCore::EmulatorCore(QObject *parent) : QObject(parent) {}

EmulatorCore::~EmulatorCore()
{
    // Devices are created without a parent, so the core deletes them itself, including those built
    // before a failed start().
    qDeleteAll(m_devices);
    m_devices.clear();
}

bool EmulatorCore::start(const Scenario &scenario, const QString &recordPath, QString *error)
{
    // The policy decides which devices obey a change-of-address request; it is checked first so a
    // bad scenario fails before any socket is bound.
    m_policy = scenario.policy;
    if (m_policy != QLatin1String("all") && m_policy != QLatin1String("none") && m_policy != QLatin1String("marked")) {
        *error = QStringLiteral("policy must be all, none or marked");
        return false;
    }
    m_allowNonLoopback = scenario.allowNonLoopback;
    m_ports = scenario.ports;
    if (scenario.devices.isEmpty()) {
        *error = QStringLiteral("no device given");
        return false;
    }
    // With no record path the file stays closed and writeRecord() does nothing.
    if (!recordPath.isEmpty()) {
        m_record.setFileName(recordPath);
        if (!m_record.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("cannot write the record %1: %2").arg(recordPath, m_record.errorString());
            return false;
        }
    }

    m_listener = new QUdpSocket(this);
    // Bound to every IPv4 address with address sharing, so other sockets may still bind the same
    // device port.
    if (!m_listener->bind(QHostAddress::AnyIPv4, m_ports[EmulatedDevice::DeviceRole],
                          QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        *error = QStringLiteral("cannot bind 0.0.0.0:%1 (broadcast listener): %2")
                     .arg(m_ports[EmulatedDevice::DeviceRole])
                     .arg(m_listener->errorString());
        return false;
    }
    connect(m_listener, &QUdpSocket::readyRead, this, &EmulatorCore::onListenerReadyRead);

    for (const DeviceSetup &setup : scenario.devices) {
        QHostAddress address;
        if (!address.setAddress(setup.address) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = QStringLiteral("'%1' is not an IPv4 address").arg(setup.address);
            return false;
        }
        // The device's index is its position in the list, which is what "#N" in findDevice()
        // selects.
        auto *device = new EmulatedDevice(int(m_devices.size()), address, m_ports, m_allowNonLoopback);
        m_devices.append(device);
        connect(device, &EmulatedDevice::datagramArrived, this, &EmulatorCore::onDeviceDatagram);
        connect(device, &EmulatedDevice::event, this, &EmulatorCore::eventLine);
        auto apply = [&](const QList<QPair<QString, QString>> &knobs) {
            for (const auto &knob : knobs) {
                const QString problem = device->setKnob(knob.first, knob.second);
                if (!problem.isEmpty()) {
                    *error = QStringLiteral("device %1: %2").arg(setup.address, problem);
                    return false;
                }
            }
            return true;
        };
        // Knobs for all devices go first and the device's own knobs after, so a knob named in both
        // ends with the device's value. The first knob refused aborts the whole start.
        if (!apply(scenario.knobsForAll) || !apply(setup.knobs))
            return false;
        for (const auto &patch : setup.imageBytes) {
            const QString problem = device->writeImage(patch.first, patch.second);
            if (!problem.isEmpty()) {
                *error = QStringLiteral("device %1: %2").arg(setup.address, problem);
                return false;
            }
        }
        if (setup.errorLog)
            device->setLog(true, *setup.errorLog);
        if (setup.successLog)
            device->setLog(false, *setup.successLog);
        // Sockets are bound only once knobs, image patches and logs are in place, and before any
        // hook, chaos or lossy rule tied to this device is added.
        if (!device->bindSockets(error))
            return false;
        for (const QString &hook : setup.hooks) {
            const QString reply = addHook(hook, device);
            if (reply.startsWith(QLatin1String("error"))) {
                *error = QStringLiteral("device %1: hook '%2': %3").arg(setup.address, hook, reply);
                return false;
            }
        }
        for (const QString &rule : setup.chaos) {
            const QString reply = addChaos(rule, device);
            if (reply.startsWith(QLatin1String("error"))) {
                *error = QStringLiteral("device %1: chaos '%2': %3").arg(setup.address, rule, reply);
                return false;
            }
        }
        for (const QString &rule : setup.lossy) {
            const QString reply = addLossy(rule, device);
            if (reply.startsWith(QLatin1String("error"))) {
                *error = QStringLiteral("device %1: lossy '%2': %3").arg(setup.address, rule, reply);
                return false;
            }
        }
    }
    // Scenario-wide hooks and rules carry no device, so they match every device.
    for (const QString &hook : scenario.hooks) {
        const QString reply = addHook(hook, nullptr);
        if (reply.startsWith(QLatin1String("error"))) {
            *error = QStringLiteral("hook '%1': %2").arg(hook, reply);
            return false;
        }
    }
    for (const QString &rule : scenario.chaos) {
        const QString reply = addChaos(rule, nullptr);
        if (reply.startsWith(QLatin1String("error"))) {
            *error = QStringLiteral("chaos '%1': %2").arg(rule, reply);
            return false;
        }
    }
    for (const QString &rule : scenario.lossy) {
        const QString reply = addLossy(rule, nullptr);
        if (reply.startsWith(QLatin1String("error"))) {
            *error = QStringLiteral("lossy '%1': %2").arg(rule, reply);
            return false;
        }
    }
    return true;
}

void EmulatorCore::onListenerReadyRead()
{
    while (m_listener->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_listener->receiveDatagram(65536);
        if (isLimitedBroadcast(d.destinationAddress())) {
            QList<EmulatedDevice *> targets;
            for (EmulatedDevice *device : std::as_const(m_devices)) {
                if (device->reachable())
                    targets.append(device);
            }
            process(targets, EmulatedDevice::DeviceRole, d, QString());
        } else {
            // A unicast to an address no device owns: the wildcard socket
            // catches it; nobody answers.
            process({}, EmulatedDevice::DeviceRole, d, QStringLiteral("no device at this address"));
        }
    }
}

void EmulatorCore::onDeviceDatagram(EmulatedDevice *device, int role, const QNetworkDatagram &datagram)
{
    // A datagram from a device's own socket concerns that device alone.
    process({device}, role, datagram, QString());
}

QList<EmulatorCore::Hook> EmulatorCore::takeHooks(EmulatedDevice *device, quint16 port, const QByteArray &request)
{
    QList<Hook> taken;
    for (int i = 0; i < m_hooks.size();) {
        Hook &h = m_hooks[i];
        // A hook field left unset (no device, port < 0, empty header, at < 0) matches anything.
        // `at` compares byte 3 of the request, so requests of 3 bytes or fewer never match a hook
        // that sets it.
        const bool matches = (!h.device || h.device == device) && (h.port < 0 || h.port == port) &&
                             (h.header.isEmpty() || request.left(3) == h.header) &&
                             (h.at < 0 || (request.size() > 3 && static_cast<quint8>(request.at(3)) == h.at));
        if (!matches) {
            ++i;
            continue;
        }
        taken.append(h);
        // A positive count goes down by one on each match and the hook is removed when it reaches
        // zero, so count=2 fires twice. A count of zero or below never runs out. Hooks stay in
        // creation order.
        if (h.remaining > 0 && --h.remaining == 0)
            m_hooks.removeAt(i);
        else
            ++i;
    }
    return taken;
}

QString EmulatorCore::changeAddress(EmulatedDevice *device, const QByteArray &request)
{
    // The caller guarantees at least 7 bytes, so the new address is bytes 3..6, read big-endian.
    const quint32 ip = readBe32(request, 3);
    const QHostAddress target(ip);
    if (ip == 0 || ip == 0xFFFFFFFFu)
        return QStringLiteral("change of address to %1 ignored").arg(target.toString());
    // Policy "all" moves any device, "marked" moves only marked ones, and "none" moves none. The
    // returned text only goes into the record note; no reply is sent.
    const bool selected = m_policy == QLatin1String("all") || (m_policy == QLatin1String("marked") && device->marked());
    if (!selected)
        return QStringLiteral("change of address to %1 ignored (policy %2)").arg(target.toString(), m_policy);
    device->requestMove(target);
    return QStringLiteral("change of address to %1").arg(target.toString());
}

void EmulatorCore::process(const QList<EmulatedDevice *> &targets, int role, const QNetworkDatagram &datagram,
                           const QString &fallbackNote)
{
    struct Send
    {
        QByteArray bytes;
        QHostAddress from; // null: the device's own socket
        int lossyDelay = 0;
    };
    struct Plan
    {
        EmulatedDevice *device;
        QList<Send> sends;
        int delay = 0;
    };

    const QByteArray request = datagram.data();
    // The sender is normalized to plain IPv4 before the device sees it, and replies go back to
    // this address and port.
    const QHostAddress from = plainIPv4(datagram.senderAddress());
    const auto fromPort = static_cast<quint16>(datagram.senderPort());
    QStringList deviceTexts;
    QStringList replyTexts;
    QStringList notes;
    QList<Plan> plans;

    for (EmulatedDevice *device : targets) {
        deviceTexts << device->address().toString();
        // Lost on the way in: the device never sees it, hooks and rules
        // included.
        if (m_lossy.dropIncoming(device, device->port(EmulatedDevice::Role(role)))) {
            replyTexts << QStringLiteral("none");
            notes << QStringLiteral("lossy in-drop");
            continue;
        }
        if (device->isRestarting()) {
            replyTexts << QStringLiteral("none");
            notes << QStringLiteral("restarting");
            continue;
        }
        // Hooks are used up here even when a later drop means the device never handles the
        // request.
        const QList<Hook> hooks = takeHooks(device, device->port(EmulatedDevice::Role(role)), request);
        const emu::ChaosDraw chaos = m_chaos.draw(device, device->port(EmulatedDevice::Role(role)), request);
        bool drop = false;
        bool lose = false;
        bool twice = false;
        int delay = 0;
        std::optional<int> length;
        std::optional<QByteArray> replacement;
        std::optional<int> ackCode;
        std::optional<int> ackIndex;
        std::optional<int> logCount;
        QList<Send> extras;
        // Delays from several hooks add up. For replace, length, ackcode, ackindex and logcount
        // the last matching hook in creation order wins.
        for (const Hook &h : hooks) {
            switch (h.kind) {
            case Hook::Delay:
                delay += h.value;
                break;
            case Hook::Drop:
                drop = true;
                break;
            case Hook::Lose:
                lose = true;
                break;
            case Hook::Extra:
                extras.append(Send{h.bytes, QHostAddress()});
                break;
            case Hook::ExtraOther:
                extras.append(Send{h.bytes, h.from});
                break;
            case Hook::Replace:
                replacement = h.bytes;
                break;
            case Hook::Length:
                length = h.value;
                break;
            case Hook::Twice:
                twice = true;
                break;
            case Hook::AckCode:
                ackCode = h.value;
                break;
            case Hook::AckIndex:
                ackIndex = h.value;
                break;
            case Hook::LogCount:
                logCount = h.value;
                break;
            }
        }
        // A chaos fault adds to the hook effects; its delay is added to any hook delay.
        switch (chaos.fault) {
        case emu::ChaosFault::Drop:
            drop = true;
            break;
        case emu::ChaosFault::Lose:
            lose = true;
            break;
        case emu::ChaosFault::Twice:
            twice = true;
            break;
        case emu::ChaosFault::Delay:
            delay += chaos.delayMs;
            break;
        default:
            break;
        }
        // A drop skips handle() entirely, so the device's state does not change. The note shows
        // the chaos text only when chaos caused the drop.
        if (drop) {
            replyTexts << QStringLiteral("none");
            notes << (chaos.fault == emu::ChaosFault::Drop ? chaos.note() : QStringLiteral("dropped"));
            continue;
        }

        QString note;
        std::optional<EmulatedDevice::Reply> reply;
        // A device-port request of at least 7 bytes starting 3,0,1 is handled by the core as a
        // change of address; the device never sees it and nothing is sent back.
        const bool changeIp = role == EmulatedDevice::DeviceRole && request.size() >= 7 &&
                              request.left(3) == QByteArray::fromHex("030001");
        if (changeIp)
            note = changeAddress(device, request);
        else
            reply = device->handle(EmulatedDevice::Role(role), request, from, &note);
        // With "lose" the device has still handled the request and changed its state; only its
        // reply is discarded.
        if (lose && reply) {
            reply.reset();
            note = (note.isEmpty() ? QString() : note + QStringLiteral("; ")) + QStringLiteral("reply lost");
        }
        if (reply) {
            QByteArray &b = reply->bytes;
            // Replies starting 2,0,1 with byte 4 equal to 0x17 count as firmware acks: ackcode
            // overwrites byte 5 and ackindex overwrites byte 3. A logcount hook overwrites byte 3
            // of monitor-port replies that start with 2 and whose byte 2 is not 2.
            const bool isAck = b.size() >= 6 && b.left(3) == QByteArray::fromHex("020001") && b.at(4) == 0x17;
            if (isAck && ackCode)
                b[5] = static_cast<char>(*ackCode);
            if (isAck && ackIndex)
                b[3] = static_cast<char>(*ackIndex);
            if (logCount && b.size() >= 4 && b.at(0) == 2 && role == EmulatedDevice::MonitorRole &&
                static_cast<quint8>(b.at(2)) != 2)
                b[3] = static_cast<char>(*logCount);
        }
        // A replacement is applied after "lose" and after the edits, so it answers even when the
        // reply was lost or there was none, using the default length 1203 in that case.
        if (replacement)
            reply = EmulatedDevice::Reply{*replacement, reply ? reply->defaultLength : 1203};

        // Extra datagrams are queued before the reply, so they go out first.
        Plan plan{device, extras, delay};
        QString chaosNote = chaos.fault == emu::ChaosFault::None ? QString() : chaos.note();
        if (reply) {
            // Padding or cutting to length happens first; chaos truncation or corruption then
            // works on the datagram as it goes on the wire.
            QByteArray wire = device->wireBytes(*reply, length);
            if (chaos.fault == emu::ChaosFault::Truncate || chaos.fault == emu::ChaosFault::Corrupt)
                chaosNote = chaos.apply(&wire);
            // Sent from another address, the reply is one the tool must not take.
            const QHostAddress source = chaos.fault == emu::ChaosFault::Other ? chaos.from : QHostAddress();
            plan.sends.append(Send{wire, source});
            if (twice)
                plan.sends.append(Send{wire, source});
            replyTexts << (wire.isEmpty() ? QStringLiteral("empty") : headerText(wire));
        } else {
            replyTexts << QStringLiteral("none");
            if (!chaosNote.isEmpty())
                chaosNote += QStringLiteral(" (no reply)");
        }
        if (delay > 0)
            note = (note.isEmpty() ? QString() : note + QStringLiteral("; ")) + QStringLiteral("delayed %1").arg(delay);
        if (!chaosNote.isEmpty())
            note = (note.isEmpty() ? QString() : note + QStringLiteral("; ")) + chaosNote;
        // Each datagram from the device's own socket meets the lossy path
        // on its own: lost, or late by a delay of its own.
        for (int i = 0; m_lossy.size() > 0 && i < plan.sends.size();) {
            if (!plan.sends.at(i).from.isNull()) {
                ++i;
                continue;
            }
            const emu::LossyRules::Out out = m_lossy.outgoing(device, device->port(EmulatedDevice::Role(role)));
            const QString lossyNote = out.note();
            if (!lossyNote.isEmpty())
                note = (note.isEmpty() ? QString() : note + QStringLiteral("; ")) + lossyNote;
            const Send sent = plan.sends.at(i);
            if (out.dropped) {
                plan.sends.removeAt(i);
            } else {
                plan.sends[i].lossyDelay = out.delayMs;
                ++i;
            }
            // The repeat leaves that long after the first copy would have.
            if (out.repeatMs >= 0) {
                plan.sends.insert(i, Send{sent.bytes, sent.from, out.delayMs + std::max(out.repeatMs, 1)});
                ++i;
            }
        }
        // A note is appended for every target, even an empty one, so the joined notes line up with
        // the joined device list.
        notes << note;
        if (!plan.sends.isEmpty())
            plans.append(plan);
    }

    QJsonObject entry;
    entry[QStringLiteral("t")] = monotonicMs();
    entry[QStringLiteral("src")] = from.toString();
    entry[QStringLiteral("sport")] = fromPort;
    entry[QStringLiteral("dst")] = plainIPv4(datagram.destinationAddress()).toString();
    entry[QStringLiteral("dport")] = datagram.destinationPort();
    entry[QStringLiteral("len")] = int(request.size());
    entry[QStringLiteral("hex")] = QString::fromLatin1(request.toHex());
    entry[QStringLiteral("device")] = deviceTexts.join(QLatin1Char(';'));
    // Without targets the entry still records the request, with reply "none" and the caller's
    // fallback note.
    entry[QStringLiteral("reply")] = targets.isEmpty() ? QStringLiteral("none") : replyTexts.join(QLatin1Char(';'));
    const bool noNotes = std::all_of(notes.cbegin(), notes.cend(), [](const QString &n) { return n.isEmpty(); });
    // When every note is empty the field is "" rather than a row of semicolons.
    entry[QStringLiteral("note")] = targets.isEmpty() ? fallbackNote
                                    : noNotes         ? QString()
                                                      : notes.join(QLatin1Char(';'));
    // The record is on disk before any reply leaves, so a test that has
    // its reply can read the request's entry.
    writeRecord(entry);

    for (const Plan &plan : std::as_const(plans)) {
        EmulatedDevice *device = plan.device;
        // The sends are captured by value, so a delayed group outlives this loop. The device is
        // the timer's context, so a pending send is dropped if the device is deleted first.
        auto sender = [this, device, role, from, fromPort](const QList<Send> &sends) {
            return [this, device, role, from, fromPort, sends]() {
                for (const Send &s : sends) {
                    if (s.from.isNull())
                        device->send(EmulatedDevice::Role(role), s.bytes, from, fromPort);
                    else
                        sendFromOther(s.from, s.bytes, from, fromPort);
                }
            };
        };
        // Without a lossy delay the plan leaves in one go, in order; with
        // one, every datagram leaves on its own time.
        const bool apart =
            std::any_of(plan.sends.cbegin(), plan.sends.cend(), [](const Send &s) { return s.lossyDelay > 0; });
        QList<QList<Send>> groups;
        if (apart) {
            for (const Send &s : plan.sends)
                groups.append(QList<Send>{s});
        } else {
            groups.append(plan.sends);
        }
        for (const QList<Send> &group : std::as_const(groups)) {
            // Example: a hook delay of 100 with lossy delays 0 and 40 makes two groups that leave
            // at 100 ms and 140 ms. Without any lossy delay the whole plan leaves together at the
            // hook delay, in queue order.
            const int delay = plan.delay + group.first().lossyDelay;
            if (delay > 0)
                QTimer::singleShot(delay, device, sender(group));
            else
                sender(group)();
        }
    }
}

bool EmulatorCore::sendFromOther(const QHostAddress &from, const QByteArray &data, const QHostAddress &to, quint16 port)
{
    // Unless non-loopback use is allowed, both the source and the destination must be 127.x.y.z
    // addresses.
    if (!m_allowNonLoopback && (!isLoopback(from) || !isLoopback(to)))
        return false;
    const quint32 key = from.toIPv4Address();
    // One socket per source address is created on first use, bound to an ephemeral port and kept
    // for later datagrams; a failed bind is reported and nothing is cached.
    QUdpSocket *socket = m_otherSockets.value(key);
    if (!socket) {
        socket = new QUdpSocket(this);
        if (!socket->bind(from, 0)) {
            emit eventLine(QStringLiteral("event error cannot bind %1 for a stray datagram: %2")
                               .arg(from.toString(), socket->errorString()));
            delete socket;
            return false;
        }
        m_otherSockets.insert(key, socket);
    }
    // Counts as sent only when the whole datagram was written.
    return socket->writeDatagram(data, to, port) == data.size();
}

void EmulatorCore::writeRecord(const QJsonObject &entry)
{
    if (!m_record.isOpen())
        return;
    // One compact JSON object per line, flushed each time so a reader sees it at once.
    m_record.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    m_record.write("\n");
    m_record.flush();
}

EmulatedDevice *EmulatorCore::findDevice(const QString &text) const
{
    // "#N" picks by index; an out-of-range or non-numeric N finds nothing.
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int index = text.mid(1).toInt(&ok);
        return ok && index >= 0 && index < m_devices.size() ? m_devices.at(index) : nullptr;
    }
    QHostAddress address;
    if (!address.setAddress(text))
        return nullptr;
    // Current addresses are searched across all devices before any original address. So after a
    // move, the old address still finds the device unless another device now holds it.
    for (EmulatedDevice *device : m_devices) {
        if (device->address().isEqual(address))
            return device;
    }
    for (EmulatedDevice *device : m_devices) {
        if (device->originalAddress().isEqual(address))
            return device;
    }
    return nullptr;
}

QString EmulatorCore::takeExchangeWords(QStringList *words, EmulatedDevice *impliedDevice, EmulatedDevice **device,
                                        int *port, QByteArray *header)
{
    // Takes DEVICE (unless implied), PORT and HEADER from the front of `words`. "*" leaves the
    // device null, `*port` as the caller set it, and the header empty, each meaning "any".
    if (!impliedDevice) {
        if (words->isEmpty())
            return errorReply(QStringLiteral("needs DEVICE PORT HEADER"));
        const QString name = words->takeFirst();
        if (name != QLatin1String("*")) {
            *device = findDevice(name);
            if (!*device)
                return errorReply(QStringLiteral("no device %1").arg(name));
        }
    } else {
        *device = impliedDevice;
    }
    if (words->size() < 2)
        return errorReply(QStringLiteral("needs PORT HEADER"));
    const QString portWord = words->takeFirst();
    const QStringList roles = {QStringLiteral("device"), QStringLiteral("monitor"), QStringLiteral("firmware")};
    // A role name maps to the scenario's port for that role; any other word must be a number from
    // 1 to 65535.
    if (roles.contains(portWord))
        *port = m_ports[size_t(roles.indexOf(portWord))];
    else if (portWord != QLatin1String("*") && (!toInt(portWord, port) || *port <= 0 || *port > 65535))
        return errorReply(QStringLiteral("bad port %1").arg(portWord));
    const QString headerWord = words->takeFirst();
    // A header must parse to exactly three bytes, in any form parseBytes() accepts.
    if (headerWord != QLatin1String("*") && (!parseBytes(headerWord, header) || header->size() != 3))
        return errorReply(QStringLiteral("bad header %1 (want a,b,c or *)").arg(headerWord));
    return QString();
}

QString EmulatorCore::addChaos(const QString &line, EmulatedDevice *impliedDevice)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EmulatedDevice *device = nullptr;
    emu::ChaosRules::Target target;
    const QString problem = takeExchangeWords(&words, impliedDevice, &device, &target.port, &target.header);
    if (!problem.isEmpty())
        return problem;
    target.device = device;
    // at=K narrows the rule like a hook's; the rest are the rule's options.
    QStringList options;
    // Only at= is read here; every other word is left for the chaos rules to parse.
    for (const QString &w : std::as_const(words)) {
        if (w.startsWith(QLatin1String("at="))) {
            if (!toInt(w.mid(3), &target.at) || target.at < 0 || target.at > 255)
                return errorReply(QStringLiteral("bad %1").arg(w));
        } else {
            options << w;
        }
    }
    return m_chaos.add(target, options, m_allowNonLoopback);
}

QString EmulatorCore::addLossy(const QString &line, EmulatedDevice *impliedDevice)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EmulatedDevice *device = impliedDevice;
    if (!impliedDevice) {
        if (words.isEmpty())
            return errorReply(QStringLiteral("lossy needs DEVICE PORT seed=S"));
        const QString name = words.takeFirst();
        if (name != QLatin1String("*")) {
            device = findDevice(name);
            if (!device)
                return errorReply(QStringLiteral("no device %1").arg(name));
        }
    }
    // Lossy rules take no header, and "*" for the port leaves it at -1.
    if (words.isEmpty())
        return errorReply(QStringLiteral("lossy needs PORT seed=S"));
    const QString portWord = words.takeFirst();
    const QStringList roles = {QStringLiteral("device"), QStringLiteral("monitor"), QStringLiteral("firmware")};
    int port = -1;
    if (roles.contains(portWord))
        port = m_ports[size_t(roles.indexOf(portWord))];
    else if (portWord != QLatin1String("*") && (!toInt(portWord, &port) || port <= 0 || port > 65535))
        return errorReply(QStringLiteral("bad port %1").arg(portWord));
    return m_lossy.add(device, port, words);
}

QString EmulatorCore::addHook(const QString &line, EmulatedDevice *impliedDevice)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Hook h;
    const QString problem = takeExchangeWords(&words, impliedDevice, &h.device, &h.port, &h.header);
    if (!problem.isEmpty())
        return problem;
    if (words.isEmpty())
        return errorReply(QStringLiteral("hook needs PORT HEADER KIND"));
    const QString kind = words.takeFirst();

    // Options may follow the value in any order.
    QStringList values;
    // count=all stores -1, so the hook never runs out; from= must be IPv4 and is checked for every
    // kind. The remaining words are the hook's value.
    for (const QString &w : std::as_const(words)) {
        if (w.startsWith(QLatin1String("count="))) {
            const QString c = w.mid(6);
            if (c == QLatin1String("all"))
                h.remaining = -1;
            else if (!toInt(c, &h.remaining) || h.remaining < 1)
                return errorReply(QStringLiteral("bad %1").arg(w));
        } else if (w.startsWith(QLatin1String("at="))) {
            if (!toInt(w.mid(3), &h.at) || h.at < 0 || h.at > 255)
                return errorReply(QStringLiteral("bad %1").arg(w));
        } else if (w.startsWith(QLatin1String("from="))) {
            if (!h.from.setAddress(w.mid(5)) || h.from.protocol() != QAbstractSocket::IPv4Protocol)
                return errorReply(QStringLiteral("bad %1").arg(w));
        } else {
            values << w;
        }
    }
    // Valued kinds need exactly one value word; drop, lose and twice need none.
    auto needValue = [&]() {
        return values.size() == 1;
    };
    auto numberValue = [&](int min, int max) {
        return needValue() && toInt(values.first(), &h.value) && h.value >= min && h.value <= max;
    };
    auto bytesValue = [&]() {
        return needValue() && parseBytes(values.first(), &h.bytes);
    };

    // Order matters: "length minimal" is tested before the numeric length, and stores -1, which
    // wireBytes() treats as minimal. 65507 is the largest UDP payload over IPv4.
    if (kind == QLatin1String("delay") && numberValue(0, 600000))
        h.kind = Hook::Delay;
    else if (kind == QLatin1String("drop") && values.isEmpty())
        h.kind = Hook::Drop;
    else if (kind == QLatin1String("lose") && values.isEmpty())
        h.kind = Hook::Lose;
    else if (kind == QLatin1String("extra") && bytesValue())
        h.kind = Hook::Extra;
    else if (kind == QLatin1String("extra-other") && bytesValue()) {
        h.kind = Hook::ExtraOther;
        if (h.from.isNull())
            h.from = QHostAddress(QStringLiteral("127.0.0.254"));
        if (!m_allowNonLoopback && !isLoopback(h.from))
            return errorReply(QStringLiteral("from= must be a 127.x.y.z address"));
    } else if (kind == QLatin1String("replace") && bytesValue())
        h.kind = Hook::Replace;
    else if (kind == QLatin1String("length") && needValue() && values.first() == QLatin1String("minimal")) {
        h.kind = Hook::Length;
        h.value = -1;
    } else if (kind == QLatin1String("length") && numberValue(0, 65507))
        h.kind = Hook::Length;
    else if (kind == QLatin1String("twice") && values.isEmpty())
        h.kind = Hook::Twice;
    else if (kind == QLatin1String("ackcode") && numberValue(0, 255))
        h.kind = Hook::AckCode;
    else if (kind == QLatin1String("ackindex") && numberValue(0, 255))
        h.kind = Hook::AckIndex;
    else if (kind == QLatin1String("logcount") && numberValue(0, 255))
        h.kind = Hook::LogCount;
    else
        return errorReply(QStringLiteral("bad hook kind or value: %1 %2").arg(kind, values.join(QLatin1Char(' '))));
    // Ids only grow, so an id is never reused after its hook is removed or used up.
    h.id = m_nextHookId++;
    m_hooks.append(h);
    return QStringLiteral("ok hook %1").arg(h.id);
}

QString EmulatorCore::command(const QString &rawLine)
{
    QString line = rawLine;
    // Trailing CR and LF are stripped so lines from sockets or files parse alike.
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    QString rest;
    const QStringList head = takeWords(line, 1, &rest);
    if (head.isEmpty())
        return errorReply(QStringLiteral("empty command"));
    const QString cmd = head.first();

    if (cmd == QLatin1String("ping"))
        return QStringLiteral("pong");
    if (cmd == QLatin1String("quit")) {
        // quitRequested is emitted from the event loop after this returns, so the "ok" can still
        // be answered.
        QTimer::singleShot(0, this, &EmulatorCore::quitRequested);
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("devices")) {
        QStringList addresses;
        for (EmulatedDevice *device : std::as_const(m_devices))
            addresses << device->address().toString();
        return QStringLiteral("devices ") + addresses.join(QLatin1Char(' '));
    }
    if (cmd == QLatin1String("clear-record")) {
        // Truncates the file and moves back to its start so the next entry begins at offset 0.
        if (m_record.isOpen()) {
            m_record.resize(0);
            m_record.seek(0);
        }
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("policy")) {
        const QString p = rest.trimmed();
        if (p != QLatin1String("all") && p != QLatin1String("none") && p != QLatin1String("marked"))
            return errorReply(QStringLiteral("policy must be all, none or marked"));
        m_policy = p;
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("hook"))
        return addHook(rest, nullptr);
    if (cmd == QLatin1String("unhook")) {
        const QString what = rest.trimmed();
        if (what == QLatin1String("all")) {
            m_hooks.clear();
            return QStringLiteral("ok");
        }
        int id = 0;
        if (!toInt(what, &id))
            return errorReply(QStringLiteral("unhook N or all"));
        for (int i = 0; i < m_hooks.size(); ++i) {
            if (m_hooks.at(i).id == id) {
                m_hooks.removeAt(i);
                return QStringLiteral("ok");
            }
        }
        // Hooks whose count ran out were removed in takeHooks(), so their ids are no longer found.
        return errorReply(QStringLiteral("no hook %1 (used up?)").arg(id));
    }
    if (cmd == QLatin1String("hooks"))
        return QStringLiteral("ok %1").arg(m_hooks.size());
    if (cmd == QLatin1String("chaos"))
        return rest.trimmed().isEmpty() ? QStringLiteral("ok %1").arg(m_chaos.size()) : addChaos(rest, nullptr);
    if (cmd == QLatin1String("unchaos"))
        return m_chaos.remove(rest.trimmed());
    if (cmd == QLatin1String("chaosstats"))
        return m_chaos.stats(rest.trimmed());
    if (cmd == QLatin1String("lossy"))
        return addLossy(rest, nullptr);
    if (cmd == QLatin1String("unlossy"))
        return m_lossy.remove(rest.trimmed());
    if (cmd == QLatin1String("lossystats"))
        return m_lossy.stats(rest.trimmed());

    // Everything below names a device first.
    const QStringList words = takeWords(rest, 1, &rest);
    if (words.isEmpty())
        return errorReply(QStringLiteral("%1 needs a device").arg(cmd));
    const bool all = words.first() == QLatin1String("*");
    EmulatedDevice *device = all ? nullptr : findDevice(words.first());
    if (!all && !device)
        return errorReply(QStringLiteral("no device %1").arg(words.first()));
    // "*" is accepted only by set and mark; every other device command needs a single device.
    if (all && cmd != QLatin1String("set") && cmd != QLatin1String("mark"))
        return errorReply(QStringLiteral("%1 needs one device").arg(cmd));

    if (cmd == QLatin1String("status"))
        return QString::fromUtf8(QJsonDocument(device->status()).toJson(QJsonDocument::Compact));
    if (cmd == QLatin1String("set")) {
        QString value;
        // The value is the rest of the line with its inner blanks kept. With "*" the devices are
        // set in order and the first refusal stops the loop, leaving the earlier devices already
        // changed.
        const QStringList knob = takeWords(rest, 1, &value);
        if (knob.isEmpty())
            return errorReply(QStringLiteral("set DEVICE KNOB VALUE"));
        const QList<EmulatedDevice *> targets = all ? m_devices : QList<EmulatedDevice *>{device};
        for (EmulatedDevice *d : targets) {
            const QString problem = d->setKnob(knob.first(), value);
            if (!problem.isEmpty())
                return errorReply(problem);
        }
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("mark")) {
        const QString v = rest.trimmed();
        const QList<EmulatedDevice *> targets = all ? m_devices : QList<EmulatedDevice *>{device};
        // An empty value or "1" marks; any other value unmarks, so "mark * 0" clears every mark.
        for (EmulatedDevice *d : targets)
            d->setMarked(v.isEmpty() || v == QLatin1String("1"));
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("block") || cmd == QLatin1String("unblock"))
        return okOrError(device->setKnob(QStringLiteral("blocked"),
                                         cmd == QLatin1String("block") ? QStringLiteral("1") : QStringLiteral("0")));
    if (cmd == QLatin1String("restart")) {
        device->restart();
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("move")) {
        QHostAddress target;
        if (!target.setAddress(rest.trimmed()) || target.protocol() != QAbstractSocket::IPv4Protocol)
            return errorReply(QStringLiteral("move DEVICE ADDRESS"));
        device->requestMove(target);
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("image") || cmd == QLatin1String("recordbytes") || cmd == QLatin1String("queuerecord")) {
        QString bytesText;
        const QStringList offsetWord = takeWords(rest, 1, &bytesText);
        int offset = 0;
        QByteArray bytes;
        if (offsetWord.isEmpty() || !toInt(offsetWord.first(), &offset) || !parseBytes(bytesText, &bytes))
            return errorReply(QStringLiteral("%1 DEVICE OFFSET BYTES").arg(cmd));
        if (cmd == QLatin1String("image"))
            return okOrError(device->writeImage(offset, bytes));
        // queuerecord passes once = true; recordbytes passes false.
        return okOrError(device->setRecordBytes(offset, bytes, cmd == QLatin1String("queuerecord")));
    }
    if (cmd == QLatin1String("imageget") || cmd == QLatin1String("fwpayload")) {
        const QByteArray data = cmd == QLatin1String("imageget") ? device->image() : device->firmwarePayload();
        const QStringList range = takeWords(rest, 2, nullptr);
        int offset = 0;
        // Without a range the whole data is shown. mid() clamps a length past the end, and offset
        // equal to the size gives an empty "ok ".
        int length = int(data.size());
        if (range.size() == 2 && (!toInt(range.at(0), &offset) || !toInt(range.at(1), &length)))
            return errorReply(QStringLiteral("%1 DEVICE [OFFSET LENGTH]").arg(cmd));
        if (offset < 0 || length < 0 || offset > data.size())
            return errorReply(QStringLiteral("range outside the data"));
        return QStringLiteral("ok ") + hexText(data.mid(offset, length));
    }
    if (cmd == QLatin1String("fwreceived"))
        return QStringLiteral("ok %1").arg(device->firmwareReceived()).trimmed();
    if (cmd == QLatin1String("log")) {
        QString text;
        const QStringList args = takeWords(rest, 2, &text);
        if (args.isEmpty() || (args.first() != QLatin1String("error") && args.first() != QLatin1String("success")))
            return errorReply(QStringLiteral("log DEVICE error|success clear|add SECONDS TEXT"));
        const bool errorLog = args.first() == QLatin1String("error");
        if (args.size() == 2 && args.at(1) == QLatin1String("clear")) {
            device->setLog(errorLog, {});
            return QStringLiteral("ok");
        }
        if (args.size() == 2 && args.at(1) == QLatin1String("add")) {
            QString entryText;
            const QStringList seconds = takeWords(text, 1, &entryText);
            bool ok = false;
            // Seconds use base 0. Missing seconds leave ok false and the command is refused.
            const quint32 s = seconds.isEmpty() ? 0 : seconds.first().toUInt(&ok, 0);
            if (!ok)
                return errorReply(QStringLiteral("log DEVICE KIND add SECONDS TEXT"));
            // The entry text is converted to Latin-1 and cut to 64 bytes.
            device->addLog(errorLog, LogEntry{s, entryText.toLatin1().left(64)});
            return QStringLiteral("ok");
        }
        return errorReply(QStringLiteral("log DEVICE error|success clear|add SECONDS TEXT"));
    }
    if (cmd == QLatin1String("send")) {
        QString bytesText;
        const QStringList args = takeWords(rest, 3, &bytesText);
        int port = 0;
        int toPort = 0;
        QHostAddress to;
        QByteArray bytes;
        if (args.size() != 3 || !toInt(args.at(0), &port) || !to.setAddress(args.at(1)) ||
            !toInt(args.at(2), &toPort) || !parseBytes(bytesText, &bytes))
            return errorReply(QStringLiteral("send DEVICE PORT TO-ADDRESS TO-PORT BYTES"));
        // PORT must be one of the device's own ports; the first role with that port sends the
        // bytes.
        for (int role = 0; role < EmulatedDevice::RoleCount; ++role) {
            if (device->port(EmulatedDevice::Role(role)) == port) {
                return device->send(EmulatedDevice::Role(role), bytes, to, static_cast<quint16>(toPort))
                           ? QStringLiteral("ok")
                           : errorReply(QStringLiteral("not sent"));
            }
        }
        return errorReply(QStringLiteral("the device serves no port %1").arg(port));
    }
    return errorReply(QStringLiteral("unknown command %1").arg(cmd));
}
