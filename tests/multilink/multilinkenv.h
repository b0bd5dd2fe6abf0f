#pragma once
// What multilink-run.sh hands its test: the names of its links, the devices'
// addresses and their wire records, and a route that lasts for one test.
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include "support/iproute.h"

namespace multilink
{
inline QStringList fromEnvironment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The first interface that is neither loopback nor one of the script's
// links; empty when there is none, that is inside the script's namespace.
inline QString foreignLink(const QStringList &links)
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &link : interfaces)
        if (link.name() != QLatin1String("lo") && !links.contains(link.name()))
            return link.name();
    return QString();
}

// A route that lasts for one test.
struct RouteGuard
{
    QStringList route;
    bool added = false;
    explicit RouteGuard(const QStringList &r) : route(r)
    {
        added = route.isEmpty() || ipRoute(QStringList{QStringLiteral("add")} + route);
    }
    ~RouteGuard()
    {
        if (!route.isEmpty() && added)
            ipRoute(QStringList{QStringLiteral("del")} + route);
    }
};

// One datagram of a device's wire record.
struct Heard
{
    QString destination;
    int port = 0;
    QString devices; // the devices that handled it, ';' between them
    QString note;
    QByteArray bytes;
};

// The datagrams a device received whose first three bytes are `header`.
inline QList<Heard> heard(const QString &record, const QByteArray &header)
{
    QList<Heard> found;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Heard h;
        h.bytes = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
        if (!h.bytes.startsWith(header))
            continue;
        h.destination = o.value(QStringLiteral("dst")).toString();
        h.port = o.value(QStringLiteral("dport")).toInt();
        h.devices = o.value(QStringLiteral("device")).toString();
        h.note = o.value(QStringLiteral("note")).toString();
        found << h;
    }
    return found;
}
} // namespace multilink
