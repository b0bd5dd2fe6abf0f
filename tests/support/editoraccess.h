#pragma once

#include <QList>
#include <QString>

#include "config/tconf.h"
#include "dialogs/messageerr.h"

// The text of the newest error box the configuration editor opened, or empty.
inline QString lastMessage(const TConf &editor)
{
    const QList<MessageErr *> boxes = editor.findChildren<MessageErr *>(QStringLiteral("errmes"));
    return boxes.isEmpty() ? QString() : boxes.last()->textLabelMeEr->text();
}
