#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <optional>

#include "exchange/logops.h"

class DeviceLink;
class MessageErr;
class QWidget;

// A message of the error box: its text and colour; no text, no message.
struct OutcomeMessage
{
    QString text;
    QColor colour;

    bool none() const { return text.isEmpty(); }
};

// The windows that download a device log. Some outcomes each says its own way.
enum class LogWindow
{
    Editor,
    Monitor,
};

// What the windows say about how a device exchange ended, where more than
// one window says the same thing: each text once, with its colour, and one
// way to show it. A window's own messages stay with the window.
class OutcomeTexts
{
    Q_DECLARE_TR_FUNCTIONS(OutcomeTexts)

public:
    // Colours of the error box.
    static QColor silenceColour() { return QColor(100, 10, 10); } // nothing came back
    static QColor failureColour() { return QColor(150, 10, 10); } // it went wrong on the way
    static QColor refusalColour() { return QColor(180, 30, 30); } // the device said no
    static QColor addressColour() { return QColor(10, 10, 140); } // the typed address is no device's

    static QString noReply();
    // An upload that waited in vain for the acknowledgement of a packet.
    static QString noReplyAtPacket(int packet);
    static QString networkError(int errorId);
    static QString wrongPassword();
    static QString wrongAddress();
    static QString wrongRecoverySequence();
    // Rich text: it carries its own colour.
    static QString unblocked();

    // Each shows its text in the error box without waiting.
    static void show(MessageErr *box, const QString &text, const QColor &colour);
    static void show(MessageErr *box, const OutcomeMessage &message);
    static void showNoReply(MessageErr *box);
    static void showWrongPassword(MessageErr *box);
    static void showWrongRecoverySequence(MessageErr *box);
    static void showWrongAddress(MessageErr *box);

    // The notice of a device that took its recovery sequence: a modal
    // "imse" notice over parent, shown without waiting, gone when closed.
    static void showUnblocked(QWidget *parent);

    // The recovery dialog of a blocked device ("badpass", modal): the
    // serial-number text and the key code as 32 hexadecimal digits. Gives
    // the typed sequence on "Apply", nothing otherwise.
    static std::optional<QString> askRecoverySequence(QWidget *parent, const QString &serial,
                                                      const QByteArray &keyCode);

    // Before a login the user starts on link (its destination the device):
    // when its digest could be the device's third wrong one in a row, the
    // question "risk" asks whether to send it, "&No" first. True when the
    // login may go on: it holds the yes (DigestRecord::Allowance) from
    // after its waits, just before its digest may go.
    static bool maySendPassword(QWidget *parent, DeviceLink &link);
    // Why monitoring or logging stopped without sending the password again:
    // the answers to the last two were lost, and the device may have
    // refused them.
    static QString passwordsUnanswered();

    // Nothing came over link: the no-reply text, or, when the link's
    // socket itself failed, its error number in socketColour.
    static OutcomeMessage silence(const DeviceLink &link, const QColor &socketColour);

    // What a window says about its device-log download over link: without
    // a first page, why; with it, that the second page did not come or
    // could not be asked for; else nothing. notDevice is the window's text
    // for an address that is no single device. In the editor a blocked
    // device gets the recovery dialog instead, which the editor opens itself.
    static OutcomeMessage logDownload(LogWindow window, const exch::LogDownload &download, const DeviceLink &link,
                                      const QString &notDevice);
};
