/*
 * A modal prompt for the device password. The constructor builds an icon with a prompt line, a
 * masked field capped at 15 characters, and Accept and Cancel buttons wired to accept and reject.
 * It then sets the texts through languageChange before sizing the window, so the size takes the
 * translated texts into account. GetPassword returns the field as typed. changeEvent sets the
 * texts again when the application language changes.
 */
#include "dialogs/password.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

Password::Password(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("Password") : name);
    setModal(modal);
    setWindowIcon(QIcon(images::pixmap(QStringLiteral("change-password-32.png"))));

    PasswordLayout = new QVBoxLayout(this);
    PasswordLayout->setObjectName(QStringLiteral("PasswordLayout"));
    PasswordLayout->setContentsMargins(11, 11, 11, 11);
    PasswordLayout->setSpacing(6);

    layout146 = new QHBoxLayout();
    layout146->setObjectName(QStringLiteral("layout146"));
    layout146->setSpacing(6);

    pixmapLabelPsw = new QLabel(this);
    pixmapLabelPsw->setObjectName(QStringLiteral("pixmapLabelPsw"));
    pixmapLabelPsw->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pixmapLabelPsw->setMinimumSize(32, 32);
    pixmapLabelPsw->setPixmap(images::pixmap(QStringLiteral("change-password-32.png")));
    pixmapLabelPsw->setScaledContents(true);
    layout146->addWidget(pixmapLabelPsw);

    layout145 = new QVBoxLayout();
    layout145->setObjectName(QStringLiteral("layout145"));
    layout145->setSpacing(6);
    textLabel3 = new QLabel(this);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    layout145->addWidget(textLabel3);
    layout146->addLayout(layout145);
    PasswordLayout->addLayout(layout146);

    lineEditPasw = new QLineEdit(this);
    lineEditPasw->setObjectName(QStringLiteral("lineEditPasw"));
    lineEditPasw->setMinimumWidth(150);
    // The field keeps at most 15 characters; anything typed or pasted beyond that is cut off.
    lineEditPasw->setMaxLength(15);
    // Password echo mode masks each character, so the typed password is never shown on screen.
    lineEditPasw->setEchoMode(QLineEdit::Password);
    PasswordLayout->addWidget(lineEditPasw);

    layout118 = new QHBoxLayout();
    layout118->setObjectName(QStringLiteral("layout118"));
    layout118->setSpacing(6);
    // Enter answers with the button that has the focus, "&Accept" at first.
    pushButtonPswOk = widgetkit::answerButton(this, "pushButtonPswOk", "start.png", 100, true);
    layout118->addWidget(pushButtonPswOk);
    spacer118 = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout118->addItem(spacer118);
    pushButtonPaswCan = widgetkit::answerButton(this, "pushButtonPaswCan", "stop.png", 100, true);
    layout118->addWidget(pushButtonPaswCan);
    PasswordLayout->addLayout(layout118);

    // The texts are set before resize, so minimumSizeHint already counts the widths of the
    // translated labels and buttons.
    languageChange();
    // Starts at 256×129 but grows where the contents need more, for example a longer translated
    // button text.
    resize(QSize(256, 129).expandedTo(minimumSizeHint()));

    connect(pushButtonPswOk, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog's own Escape handling also calls reject, so Escape cancels like the button.
    connect(pushButtonPaswCan, &QPushButton::clicked, this, &QDialog::reject);
}

QString Password::GetPassword()
{
    // The text is returned without trimming: leading and trailing spaces are part of the password.
    return lineEditPasw->text();
}

void Password::changeEvent(QEvent *event)
{
    // The event arrives when a translator is installed or removed. The texts are set again before
    // the base class handles the rest of the event.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void Password::languageChange()
{
    setWindowTitle(tr("Password"));
    textLabel3->setText(tr("Enter password:"));
    pushButtonPswOk->setText(tr("&Accept"));
    pushButtonPswOk->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonPaswCan->setText(tr("&Cancel"));
    pushButtonPaswCan->setShortcut(QKeySequence(tr("Alt+C")));
}
