#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QString>

#include <memory>

#include "config/tconf.h"
#include "emulator/deviceimages.h"

// The emulated device's factory image: a realistic configuration with the
// device-owned bytes of a device that has (or lacks) a second Ethernet port
// and a second wireless card.
inline QByteArray deviceImage(bool hasEth1 = false, bool hasWlan1 = false)
{
    emu::DeviceFacts facts = emu::factsFor(QHostAddress(QStringLiteral("127.0.0.2")));
    facts.hasEth1 = hasEth1;
    facts.hasWlan1 = hasWlan1;
    return emu::factoryImage(facts);
}

inline const QString &deviceSerial()
{
    static const QString serial = QStringLiteral("544152000002");
    return serial;
}

// An editor as the main window hands it over: image, serial text, password.
inline std::unique_ptr<TConf> openEditor(QByteArray image, const QString &password = QStringLiteral("admin"))
{
    auto editor = std::make_unique<TConf>();
    editor->SetData(reinterpret_cast<unsigned char *>(image.data()), int(image.size()), deviceSerial(), password);
    return editor;
}

// "base" for the first of a repeated widget, "base_k" for the others.
inline QByteArray numberedName(const char *base, int k)
{
    return k == 1 ? QByteArray(base) : QByteArray(base) + '_' + QByteArray::number(k);
}

template <class T> T *widget(const QWidget &root, const char *name)
{
    T *found = root.findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(found, "widget", name);
    return found;
}

inline QLineEdit *edit(const QWidget &root, const char *name)
{
    return widget<QLineEdit>(root, name);
}

// Every value a user can see on the pages, by object name.
inline QMap<QString, QString> pageState(const QWidget &root)
{
    QMap<QString, QString> state;
    for (QLineEdit *e : root.findChildren<QLineEdit *>())
        if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_")))
            state[e->objectName()] = e->text();
    for (QAbstractButton *b : root.findChildren<QAbstractButton *>())
        if (b->isCheckable())
            state[b->objectName()] = b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    for (QSpinBox *s : root.findChildren<QSpinBox *>())
        state[s->objectName()] = QString::number(s->value());
    for (QComboBox *c : root.findChildren<QComboBox *>())
        state[c->objectName()] = c->currentText();
    return state;
}
