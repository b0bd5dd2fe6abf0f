/*
 * Builds a dialog that shows a device's current address read-only and takes a new one, with Apply
 * and Cancel tied to accept and reject. The caller puts the current address in through L1text.
 * After an accepted exec(), the caller calls NewIP, which parses the typed text and checks that a
 * single device can own the address. NewIP returns the address as a 32-bit value, or shows an
 * error message and returns 0. Wording lives in languageChange, which reruns on each language
 * change event.
 */
#include "dialogs/changeip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "images/imagecollection.h"
#include "link/addresstext.h"
#include "widgetkit/buttons.h"

namespace
{

// Both address fields share this setup: they widen with the layout but keep a fixed height, and
// they are never narrower than 100 pixels.
QLineEdit *makeAddressField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit->setMinimumWidth(100);
    return edit;
}
} // namespace

// An empty name falls back to the class name. The texts are set before the resize, so the minimum
// size hint includes them.
ChangeIP::ChangeIP(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("ChangeIP") : name);
    setModal(modal);
    setWindowIcon(images::pixmap(QStringLiteral("properties.png")));

    ChangeIPLayout = new QVBoxLayout(this);
    ChangeIPLayout->setObjectName(QStringLiteral("ChangeIPLayout"));
    ChangeIPLayout->setContentsMargins(11, 11, 11, 11);
    ChangeIPLayout->setSpacing(6);

    layout286 = new QVBoxLayout();
    layout286->setObjectName(QStringLiteral("layout286"));
    layout286->setSpacing(6);

    layout189 = new QHBoxLayout();
    layout189->setObjectName(QStringLiteral("layout189"));
    layout189->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    layout189->addWidget(textLabel1);
    lineEditOldIP = makeAddressField(this, "lineEditOldIP");
    lineEditOldIP->setReadOnly(true);
    layout189->addWidget(lineEditOldIP);
    layout286->addLayout(layout189);

    layout190 = new QHBoxLayout();
    layout190->setObjectName(QStringLiteral("layout190"));
    layout190->setSpacing(6);
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    layout190->addWidget(textLabel2);
    // No input mask: the field starts empty, and parseIp() judges what is typed.
    lineEditNewIP = makeAddressField(this, "lineEditNewIP");
    layout190->addWidget(lineEditNewIP);
    layout286->addLayout(layout190);
    ChangeIPLayout->addLayout(layout286);

    layout185 = new QHBoxLayout();
    layout185->setObjectName(QStringLiteral("layout185"));
    layout185->setSpacing(6);
    pushButtonN1 = widgetkit::answerButton(this, "pushButtonN1", "start.png");
    layout185->addWidget(pushButtonN1);
    layout185->addItem(new QSpacerItem(90, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonN2 = widgetkit::answerButton(this, "pushButtonN2", "stop.png");
    layout185->addWidget(pushButtonN2);
    ChangeIPLayout->addLayout(layout185);

    languageChange();
    resize(QSize(276, 129).expandedTo(minimumSizeHint()));

    connect(pushButtonN1, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButtonN2, &QPushButton::clicked, this, &QDialog::reject);

    // The old address is only there to be read; typing starts in the new one.
    lineEditOldIP->deselect();
    lineEditNewIP->setFocus();
}

// Only sets the shown old address; NewIP does not compare the new address with it.
void ChangeIP::L1text(const QString &text)
{
    lineEditOldIP->setText(text);
}

// The :: picks the free function. Unqualified, the name would find this member again and the call
// would never end.
bool ChangeIP::parseIp(const QString &text, unsigned char out[4])
{
    return ::parseIp(text, out);
}

std::uint32_t ChangeIP::NewIP()
{
    unsigned char bytes[4];
    // The request goes by broadcast and every device that hears it takes the
    // address: one no single device can own (0.x.x.x, multicast, reserved,
    // the broadcast itself) would leave them all unreachable. 0 also doubles
    // as "no address" for the caller, so it is refused with a word too.
    if (parseIp(lineEditNewIP->text(), bytes)) {
        const std::uint32_t address = BytesToIP(bytes);
        if (isDeviceAddress(address))
            return address;
    }
    auto *message = new MessageErr(this, QStringLiteral("mse"), true);
    OutcomeTexts::showWrongAddress(message);
    return 0;
}

// Shortcuts go through tr() next to the & mnemonics, so a translation can keep them in step.
void ChangeIP::languageChange()
{
    setWindowTitle(tr("Change IP"));
    textLabel1->setText(tr("Old IP address:"));
    textLabel2->setText(tr("New IP address:"));
    pushButtonN1->setText(tr("&Apply"));
    pushButtonN1->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonN2->setText(tr("&Cancel"));
    pushButtonN2->setShortcut(QKeySequence(tr("Alt+C")));
}

// Retranslates, then lets QDialog handle the event as usual.
void ChangeIP::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
