/*
 * Builds a dialog that asks for the old password and a new one typed twice, and checks them when
 * Accept is pressed. The constructor lays out three masked fields and two buttons, sets their
 * texts through languageChange, then wires Accept to check and Cancel to reject. SetOldPassword
 * has to be called before the user accepts, because check compares the first field with the stored
 * value. After an accepted dialog, GetNewPassword returns what was typed in the second field. A
 * language change event reruns languageChange, so every text follows the current translation.
 */
#include "config/newpas.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "dialogs/messageerr.h"
#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

namespace
{
// Makes a masked line edit limited to 15 characters. The limit applies to typed text and to text
// set later.
QLineEdit *passwordField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(15);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Wraps the shared answer button and caps its width at 100 pixels, so the expanding spacer between
// the two buttons takes the extra room.
QPushButton *dialogButton(QWidget *parent, const char *name, const char *icon)
{
    QPushButton *button = widgetkit::answerButton(parent, name, icon, 70);
    button->setMaximumWidth(100);
    return button;
}
} // namespace

NewPas::NewPas(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    // An empty name falls back to "NewPas", so the dialog always has an object name.
    setObjectName(name.isEmpty() ? QStringLiteral("NewPas") : name);
    setModal(modal);
    setWindowIcon(QIcon(images::pixmap(QStringLiteral("change-password-32.png"))));

    NewPasLayout = new QVBoxLayout(this);
    NewPasLayout->setObjectName(QStringLiteral("NewPasLayout"));
    NewPasLayout->setContentsMargins(11, 11, 11, 11);
    NewPasLayout->setSpacing(6);

    layout2 = new QVBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    layout2->addWidget(textLabel1);
    lineEditNP1 = passwordField(this, "lineEditNP1");
    layout2->addWidget(lineEditNP1);
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    layout2->addWidget(textLabel2);
    lineEditNP2 = passwordField(this, "lineEditNP2");
    layout2->addWidget(lineEditNP2);
    lineEditNP3 = passwordField(this, "lineEditNP3");
    layout2->addWidget(lineEditNP3);
    NewPasLayout->addLayout(layout2);

    layout147 = new QHBoxLayout();
    layout147->setObjectName(QStringLiteral("layout147"));
    layout147->setSpacing(6);
    pushButtonNP1 = dialogButton(this, "pushButtonNP1", "start.png");
    layout147->addWidget(pushButtonNP1);
    spacer147 = new QSpacerItem(45, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout147->addItem(spacer147);
    pushButtonNP2 = dialogButton(this, "pushButtonNP2", "stop.png");
    layout147->addWidget(pushButtonNP2);
    NewPasLayout->addLayout(layout147);

    // Texts are set before the resize, so minimumSizeHint reflects the translated labels. The
    // dialog starts at 243 by 186, or larger if the texts need it.
    languageChange();
    resize(QSize(243, 186).expandedTo(minimumSizeHint()));

    connect(pushButtonNP1, &QPushButton::clicked, this, &NewPas::check);
    connect(pushButtonNP2, &QPushButton::clicked, this, &QDialog::reject);
}

void NewPas::SetOldPassword(const QString &password)
{
    oldPassword = password;
}

QString NewPas::GetNewPassword()
{
    return newPassword;
}

bool NewPas::check()
{
    // newPassword is taken before the checks, so it holds the last typed value even when the
    // dialog stays open.
    newPassword = lineEditNP2->text();
    QString problem;
    // The old password is compared first. A wrong old password is reported even when the two new
    // ones also differ.
    if (lineEditNP1->text() != oldPassword)
        problem = tr("You entered incorrect old password.");
    else if (lineEditNP3->text() != newPassword)
        problem = tr("New passwords doesn't match.");
    if (!problem.isEmpty()) {
        // A message box is created for each failed attempt, with this dialog as its parent, and
        // shown without blocking. Returning false leaves the dialog open for another try.
        auto *message = new MessageErr(this, QStringLiteral("meser"), true);
        message->ShowText(problem, QColor(100, 10, 10));
        message->show();
        return false;
    }
    accept();
    return true;
}

void NewPas::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void NewPas::languageChange()
{
    setWindowTitle(tr("New Password"));
    textLabel1->setText(tr("Enter old password:"));
    textLabel2->setText(tr("Enter new password:"));
    pushButtonNP1->setText(tr("&Accept"));
    pushButtonNP1->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonNP2->setText(tr("&Cancel"));
    pushButtonNP2->setShortcut(QKeySequence(tr("Alt+C")));
}
