// What the configuration tests against the emulated device share: the
// device, its image, what it received, and the dialogs a user answers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cstdint>
#include <memory>

#include "config/tconf.h"
#include "dialogs/messageerr.h"
#include "dialogs/password.h"
#include "emulator/client/emulatorprocess.h"
#include "support/dialogwatch.h"
#include "support/passwordanswer.h"

namespace wire
{
constexpr std::uint32_t DeviceIp = 0x7F000002;
inline QString device()
{
    return QStringLiteral("127.0.0.2");
}
// The emulated device's serial number at 127.0.0.2.
inline QString serial()
{
    return QStringLiteral("544152000002");
}
inline QString noReply()
{
    return QStringLiteral("There is no reply from tarv device.\nPlease check connection and power source.");
}

// Sends control lines; false (with the line and the answer) when one fails.
inline bool commands(EmulatorProcess &emu, const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString reply = emu.command(line);
        if (!reply.startsWith(QLatin1String("ok"))) {
            qWarning("%s: %s", qPrintable(line), qPrintable(reply));
            return false;
        }
    }
    return true;
}

inline QByteArray deviceImage(EmulatorProcess &emu)
{
    return QByteArray::fromHex(emu.command(QStringLiteral("imageget ") + device()).mid(3).toLatin1());
}

inline QJsonObject status(EmulatorProcess &emu)
{
    return emu.status(device());
}

// The text of the editor's shared error box while it is shown, else empty.
inline QString editorError(const TConf &editor)
{
    const auto *box = editor.findChild<MessageErr *>(QStringLiteral("mse"));
    return box && box->isVisible() ? box->textLabelMeEr->text() : QString();
}

// An editor as the main window opens it, on the device's image as it is now.
inline std::unique_ptr<TConf> editorFor(EmulatorProcess &emu, const QString &password = QStringLiteral("admin"))
{
    auto editor = std::make_unique<TConf>(nullptr, QStringLiteral("config"), Qt::Dialog);
    editor->setIPaddr(DeviceIp);
    QByteArray image = deviceImage(emu);
    editor->SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), serial(), password);
    editor->show();
    return editor;
}

template <class T> T *child(const QObject &root, const char *name)
{
    T *found = root.findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(found, "child", name);
    return found;
}
} // namespace wire
