/*
 * Holds the device-exchange texts and colours that several windows share, and the small flows that
 * show them. The text functions return translated strings. The show overloads put a text and
 * colour into a MessageErr and show it without waiting. silence and logDownload map a download
 * status and the link's socket state to an OutcomeMessage, where an empty text means nothing is
 * shown. maySendPassword, askRecoverySequence and showUnblocked open the dialogs around a risky
 * login and a blocked device, and only the first two wait for an answer.
 */
#include "dialogs/outcometexts.h"

#include "dialogs/badpasw.h"
#include "dialogs/infomes2.h"
#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"
#include "exchange/digestrecord.h"
#include "link/addresstext.h"
#include "link/logpage.h"

QString OutcomeTexts::noReply()
{
    return tr("There is no reply from tarv device.\nPlease check connection and power source.");
}

QString OutcomeTexts::noReplyAtPacket(int packet)
{
    // The packet number is appended after translation, so it stays out of the translated string;
    // packet 7 ends the text with "number: 7".
    return tr("There is no reply from tarv device.\nPlease check connection and power source\n Timeout at packet "
              "number: ") +
           QString::number(packet);
}

QString OutcomeTexts::networkError(int errorId)
{
    return tr("Network error, error ID: ") + QString::number(errorId);
}

QString OutcomeTexts::wrongPassword()
{
    return tr("You entered incorrect password.\nAccess denied.");
}

QString OutcomeTexts::wrongAddress()
{
    return tr("You entered wrong IP address.");
}

QString OutcomeTexts::wrongRecoverySequence()
{
    return tr("You entered wrong recovery seqvence.\nTarv device is still blocked.");
}

QString OutcomeTexts::unblocked()
{
    return tr("<font color=\"#0000aa\">Tarv device is now unblocked.\nPlease wait for Tarv's restart.</font>");
}

void OutcomeTexts::show(MessageErr *box, const QString &text, const QColor &colour)
{
    // The text is set before show, so the window is already sized to it when it appears.
    box->ShowText(text, colour);
    box->show();
}

void OutcomeTexts::show(MessageErr *box, const OutcomeMessage &message)
{
    show(box, message.text, message.colour);
}

void OutcomeTexts::showNoReply(MessageErr *box)
{
    show(box, noReply(), silenceColour());
}

void OutcomeTexts::showWrongPassword(MessageErr *box)
{
    show(box, wrongPassword(), refusalColour());
}

void OutcomeTexts::showWrongRecoverySequence(MessageErr *box)
{
    show(box, wrongRecoverySequence(), failureColour());
}

void OutcomeTexts::showWrongAddress(MessageErr *box)
{
    show(box, wrongAddress(), addressColour());
}

void OutcomeTexts::showUnblocked(QWidget *parent)
{
    auto *info = new InfoMes2(parent, QStringLiteral("imse"), true);
    // The notice is created with new and not kept anywhere. Closing it deletes it, so repeated
    // calls leave no hidden windows behind.
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->SetText(unblocked());
    info->show();
}

bool OutcomeTexts::maySendPassword(QWidget *parent, DeviceLink &link)
{
    const std::uint32_t device = link.destination();
    // When the next digest cannot be a third wrong one, the login goes on without any question.
    if (!link.digests().nextMayLock(device))
        return true;
    InfoMessage question(parent, QStringLiteral("risk"), true);
    question.showText(tr("Tarv device may have refused the last two passwords. A third wrong password locks it, and "
                         "unlocking needs its recovery sequence. Send this password?"),
                      refusalColour());
    // Only an exec() result of 1 (accepted) lets the login go on. Closing the question or any
    // other answer stops it.
    return question.exec() == 1;
}

QString OutcomeTexts::passwordsUnanswered()
{
    return tr("Tarv device did not answer the last two passwords.\n"
              "A third wrong password would lock it: Monitoring stopped.");
}

std::optional<QString> OutcomeTexts::askRecoverySequence(QWidget *parent, const QString &serial,
                                                         const QByteArray &keyCode)
{
    BadPasw dialog(parent, QStringLiteral("badpass"), true);
    dialog.SetSerialNumber(serial, hexText(keyCode));
    // Only a result of 1 reads the typed sequence. Cancelling or closing the dialog gives no
    // value.
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.GetSequence();
}

OutcomeMessage OutcomeTexts::silence(const DeviceLink &link, const QColor &socketColour)
{
    // A failed socket takes precedence: its error number is shown instead of the no-reply text.
    if (link.socketFailed())
        return {networkError(link.socketError()), socketColour};
    return {noReply(), silenceColour()};
}

OutcomeMessage OutcomeTexts::logDownload(LogWindow window, const exch::LogDownload &download, const DeviceLink &link,
                                         const QString &notDevice)
{
    const bool editor = window == LogWindow::Editor;
    // The monitor window colours a failed socket as a failure, the editor as silence.
    const QColor socketColour = editor ? silenceColour() : failureColour();
    switch (download.outcome.status) {
    case exch::Status::Done:
        // The viewer opens with the first page's entries all the same.
        if (download.firstPageOnly)
            return {tr("Tarv device sent its log at once, without a login.\nOnly the first page could be read: "
                       "%1 of its %2 entries.")
                        .arg(logpage::EntriesPerPage)
                        .arg(download.count),
                    failureColour()};
        // Neither flag is set, so the empty message means there is nothing to show.
        if (!download.secondPageMissing)
            return {};
        // The monitor always says no reply, in the silence colour. The editor first checks for a
        // socket failure, which it also colours as silence.
        return editor ? silence(link, socketColour) : OutcomeMessage{noReply(), silenceColour()};
    case exch::Status::NoReply:
        return silence(link, socketColour);
    case exch::Status::WrongPassword:
        return {wrongPassword(), refusalColour()};
    case exch::Status::Blocked:
        if (editor)
            return {};
        return {tr("Tarv device is blocked,\nYou can't read its log."), failureColour()};
    case exch::Status::Refused:
        return {editor ? tr("Tarv device sent an unexpected reply.\nThe log was not read.")
                       : tr("Tarv device sent an unexpected reply.\nThe log can't be shown."),
                failureColour()};
    case exch::Status::NotDevice:
        return {notDevice, failureColour()};
    }
    // Reached only for a status value outside the listed cases. The message stays empty.
    return {};
}
