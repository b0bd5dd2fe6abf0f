/*
 * Turns the two sources of a test setup into a Scenario: a JSON document and the text of --device
 * options. parseScenarioJson walks the top-level keys, hands each entry of "devices" to
 * parseDevice, fills the fields it knows and turns every other key into a knob for all devices;
 * parseDevice does the same for one device, adding image patches, logs and rule lines. Knob values
 * pass through valueText, so every knob reaches a device as text. Both parsers append to what they
 * are given, so devices from --device options follow those of the scenario file.
 */
#include "scenario.h"

#include "emulatorbytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// True and false become "1" and "0", numbers print with up to 12 significant digits so 30213 stays
// "30213" and 0.5 stays "0.5", null becomes "none", and strings pass unchanged; arrays and objects
// come out empty through QJsonValue::toString.
QString valueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', 12);
    case QJsonValue::Null:
        return QStringLiteral("none");
    default:
        return v.toString();
    }
}

// Every array item yields one entry whatever it holds: an item that is not an object gives time 0
// and empty text. The time is read as a double and cast to quint32, and the text is converted to
// Latin-1 and cut to its first 64 bytes.
bool parseLog(const QJsonValue &v, QList<emu::LogEntry> *out, QString *error)
{
    if (!v.isArray()) {
        *error = QStringLiteral("a log must be an array of {\"time\", \"text\"}");
        return false;
    }
    QList<emu::LogEntry> entries;
    for (const QJsonValue &item : v.toArray()) {
        const QJsonObject o = item.toObject();
        const QString text = o.value(QStringLiteral("text")).toString();
        entries.append(
            emu::LogEntry{static_cast<quint32>(o.value(QStringLiteral("time")).toDouble()), text.toLatin1().left(64)});
    }
    *out = entries;
    return true;
}

// Keys come in QJsonObject's order, which is sorted by key rather than by position in the file,
// and that is the order the device's knobs are applied in. On failure d is left partly filled and
// the caller drops it.
bool parseDevice(const QJsonObject &o, DeviceSetup *d, QString *error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("address")) {
            d->address = it->toString();
        } else if (key == QLatin1String("image")) {
            const QJsonObject patches = it->toObject();
            for (auto p = patches.begin(); p != patches.end(); ++p) {
                bool ok = false;
                // Base 0 follows C rules, so "0x10", "16" and the octal "020" all give offset 16;
                // a key that is no number fails the whole device, with the key named in the error.
                const int offset = p.key().toInt(&ok, 0);
                QByteArray bytes;
                if (!ok || !emu::parseBytes(p->toString(), &bytes)) {
                    *error = QStringLiteral("bad image patch at '%1'").arg(p.key());
                    return false;
                }
                d->imageBytes.append(qMakePair(offset, bytes));
            }
        } else if (key == QLatin1String("errorLog") || key == QLatin1String("successLog")) {
            QList<emu::LogEntry> entries;
            if (!parseLog(*it, &entries, error))
                return false;
            (key == QLatin1String("errorLog") ? d->errorLog : d->successLog) = entries;
        } else if (key == QLatin1String("hooks")) {
            for (const QJsonValue &h : it->toArray())
                d->hooks.append(h.toString());
        } else if (key == QLatin1String("chaos")) {
            for (const QJsonValue &c : it->toArray())
                d->chaos.append(c.toString());
        } else if (key == QLatin1String("lossy")) {
            for (const QJsonValue &c : it->toArray())
                d->lossy.append(c.toString());
        } else {
            d->knobs.append(qMakePair(key, valueText(*it)));
        }
    }
    if (d->address.isEmpty()) {
        *error = QStringLiteral("a device has no \"address\"");
        return false;
    }
    return true;
}

} // namespace

// "30213, 18761,18786" passes because each part is trimmed; two or four parts, a 0, a value above
// 65535 or a non-number fail. *ports is written only once all three parts pass, so a failure keeps
// the ports it held.
bool parsePorts(const QString &text, std::array<quint16, 3> *ports)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    std::array<quint16, 3> p{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint v = parts.at(i).trimmed().toUInt(&ok);
        if (!ok || v == 0 || v > 65535)
            return false;
        p[i] = static_cast<quint16>(v);
    }
    *ports = p;
    return true;
}

bool parseScenarioJson(const QByteArray &json, Scenario *scenario, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("scenario is not a JSON object: %1").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("devices")) {
            for (const QJsonValue &v : it->toArray()) {
                DeviceSetup d;
                if (!parseDevice(v.toObject(), &d, error))
                    return false;
                scenario->devices.append(d);
            }
        } else if (key == QLatin1String("policy")) {
            scenario->policy = it->toString();
        } else if (key == QLatin1String("allowNonLoopback")) {
            scenario->allowNonLoopback = it->toBool();
        } else if (key == QLatin1String("ports")) {
            // JSON ports go through valueText into the same text form as --ports, so [30213,
            // 18761, 18786] becomes "30213,18761,18786"; a value that is not an array yields one
            // empty part and fails.
            const QJsonArray a = it->toArray();
            QStringList texts;
            for (const QJsonValue &v : a)
                texts << valueText(v);
            if (!parsePorts(texts.join(QLatin1Char(',')), &scenario->ports)) {
                *error = QStringLiteral("\"ports\" must be three port numbers");
                return false;
            }
        } else if (key == QLatin1String("hooks")) {
            for (const QJsonValue &h : it->toArray())
                scenario->hooks.append(h.toString());
        } else if (key == QLatin1String("chaos")) {
            for (const QJsonValue &c : it->toArray())
                scenario->chaos.append(c.toString());
        } else if (key == QLatin1String("lossy")) {
            for (const QJsonValue &c : it->toArray())
                scenario->lossy.append(c.toString());
        } else {
            // Anything else is a knob for every device (e.g. "addend").
            scenario->knobsForAll.append(qMakePair(key, valueText(*it)));
        }
    }
    return true;
}

bool parseDeviceOption(const QString &text, DeviceSetup *device, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    DeviceSetup d;
    d.address = parts.first().trimmed();
    for (int i = 1; i < parts.size(); ++i) {
        const int eq = parts.at(i).indexOf(QLatin1Char('='));
        // A part with no '=' (including the empty part after a trailing comma) gives -1, and one
        // starting with '=' gives 0; both fail. The key is trimmed but the value is kept exactly,
        // so "name=Lab AP" gives the knob name with the value "Lab AP".
        if (eq <= 0) {
            *error = QStringLiteral("'%1' in --device %2 is not knob=value").arg(parts.at(i), text);
            return false;
        }
        d.knobs.append(qMakePair(parts.at(i).left(eq).trimmed(), parts.at(i).mid(eq + 1)));
    }
    if (d.address.isEmpty()) {
        *error = QStringLiteral("--device needs an address");
        return false;
    }
    *device = d;
    return true;
}
