// What the chaos and lossy rule lists share: the removal of a rule by its
// id, or of all.
#pragma once

#include <QList>
#include <QString>

namespace emu
{
// "ID|all" for rules of `kind` ("chaos", "lossy"): "ok", or "error no
// <kind> rule ID".
template <typename Rule> QString removeRule(QList<Rule> *rules, const QString &what, const char *kind)
{
    if (what == QLatin1String("all")) {
        rules->clear();
        return QStringLiteral("ok");
    }
    bool ok = false;
    const int id = what.toInt(&ok);
    for (int i = 0; ok && i < rules->size(); ++i) {
        if (rules->at(i).id == id) {
            rules->removeAt(i);
            return QStringLiteral("ok");
        }
    }
    return QStringLiteral("error no %1 rule %2").arg(QLatin1String(kind), what);
}
} // namespace emu
