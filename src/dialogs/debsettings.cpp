/*
 * Builds a debug settings dialog with a target address, a scan port and a password check port
 * typed as hexadecimal, a reply timeout of 1 to 120 seconds, and a choice to load packet data from
 * a file. Values are read only when the caller asks for them. The port getters give 0 for any text
 * that is not a 16-bit hex number. getSendIp parses the address and, on failure, focuses the field
 * and shows an error message. Ticking the file box opens a file chooser at once. The chosen name
 * is kept at file scope, so later dialogs of this kind return it too.
 */
#include "dialogs/debsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/messageerr.h"
#include "dialogs/outcometexts.h"
#include "link/addresstext.h"
#include "widgetkit/buttons.h"

namespace
{
// Kept for the whole run so that the next debug dialog still knows the file.
QString dataFileName;

// Value of one hexadecimal digit in either case, or -1 for any other character, which makes
// hexPort give up.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Hexadecimal digits only (no sign, no "0x"), blanks around them allowed.
std::uint16_t hexPort(const QString &text)
{
    // Blanks around the digits are dropped first; empty or all-blank text gives 0.
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    // The accumulator is wider than the result, so a fifth digit cannot wrap before the check
    // below sees it. For example, 10000 reaches 0x10000, which is above 0xFFFF, and gives 0, while
    // FFFF gives 65535. Any failure gives 0, the same as the text 0.
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return 0;
        value = value * 16 + std::uint32_t(digit);
        if (value > 0xFFFF)
            return 0;
    }
    return static_cast<std::uint16_t>(value);
}

// Puts a label and its field side by side with the dialog's spacing and returns the row without a
// parent. The caller adds it to the dialog's layout.
QHBoxLayout *makeRow(const char *name, QLabel *label, QWidget *field)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(field);
    return row;
}

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
} // namespace

// An empty name falls back to the class name. Texts are set first, then the default address and
// ports, then the size, so the minimum size hint covers the translated labels.
DebSettings::DebSettings(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("DebSettings") : name);
    setModal(modal);

    DebSettingsLayout = new QVBoxLayout(this);
    DebSettingsLayout->setObjectName(QStringLiteral("DebSettingsLayout"));
    DebSettingsLayout->setContentsMargins(11, 11, 11, 11);
    DebSettingsLayout->setSpacing(6);

    textLabelDW1 = makeLabel(this, "textLabelDW1");
    lineEditDW1 = makeEdit(this, "lineEditDW1");
    layout152 = makeRow("layout152", textLabelDW1, lineEditDW1);
    DebSettingsLayout->addLayout(layout152);

    textLabelDW2 = makeLabel(this, "textLabelDW2");
    lineEditDW2 = makeEdit(this, "lineEditDW2");
    layout153 = makeRow("layout153", textLabelDW2, lineEditDW2);
    DebSettingsLayout->addLayout(layout153);

    textLabelDW3 = makeLabel(this, "textLabelDW3");
    lineEditDW3 = makeEdit(this, "lineEditDW3");
    layout154 = makeRow("layout154", textLabelDW3, lineEditDW3);
    DebSettingsLayout->addLayout(layout154);

    textLabelDW4 = makeLabel(this, "textLabelDW4");
    spinBoxDW1 = new QSpinBox(this);
    spinBoxDW1->setObjectName(QStringLiteral("spinBoxDW1"));
    spinBoxDW1->setRange(1, 120);
    spinBoxDW1->setValue(10);
    layout16 = makeRow("layout16", textLabelDW4, spinBoxDW1);
    DebSettingsLayout->addLayout(layout16);

    checkBoxDW1 = new QCheckBox(this);
    checkBoxDW1->setObjectName(QStringLiteral("checkBoxDW1"));
    DebSettingsLayout->addWidget(checkBoxDW1);

    layout4 = new QHBoxLayout();
    layout4->setObjectName(QStringLiteral("layout4"));
    layout4->setSpacing(6);
    pushButtonDW1 = widgetkit::makeButton(this, QStringLiteral("pushButtonDW1"));
    // Neither button becomes the dialog's default when it takes focus.
    pushButtonDW1->setAutoDefault(false);
    layout4->addWidget(pushButtonDW1);
    layout4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonDW2 = widgetkit::makeButton(this, QStringLiteral("pushButtonDW2"));
    pushButtonDW2->setAutoDefault(false);
    layout4->addWidget(pushButtonDW2);
    DebSettingsLayout->addLayout(layout4);

    languageChange();
    lineEditDW1->setText(QStringLiteral("192.168.1.1"));
    // Both ports are later read as hexadecimal, so 7605 means 0x7605 (30213) and 4949 means 0x4949
    // (18761).
    lineEditDW2->setText(QStringLiteral("7605"));
    lineEditDW3->setText(QStringLiteral("4949"));
    resize(QSize(238, 186).expandedTo(minimumSizeHint()));

    connect(pushButtonDW2, &QPushButton::clicked, this, &QDialog::reject);
    connect(pushButtonDW1, &QPushButton::clicked, this, &QDialog::accept);
    // clicked fires only on user action, not on setChecked from code. getfiledialog then opens the
    // chooser only when the box has just been ticked.
    connect(checkBoxDW1, &QCheckBox::clicked, this, &DebSettings::getfiledialog);
}

// 0 means the text was not a hexadecimal number up to FFFF, or was 0.
std::uint16_t DebSettings::getScanPort()
{
    return hexPort(lineEditDW2->text());
}

// Read as hexadecimal like the scan port, with the same 0 on failure.
std::uint16_t DebSettings::getPassPort()
{
    return hexPort(lineEditDW3->text());
}

// Seconds, as the suffix shows, within the spin box range of 1 to 120.
int DebSettings::getTimeout()
{
    return spinBoxDW1->value();
}

// The :: selects the free function. Unqualified, the call would resolve to this member and
// recurse.
bool DebSettings::parseIp(const QString &text, unsigned char out[4])
{
    return ::parseIp(text, out);
}

// Any parsable address is returned with no further check. On failure the text is selected in the
// focused field so that retyping replaces it, and 0 is returned after the message.
std::uint32_t DebSettings::getSendIp()
{
    unsigned char bytes[4];
    if (parseIp(lineEditDW1->text(), bytes))
        return BytesToIP(bytes);
    lineEditDW1->setFocus();
    lineEditDW1->selectAll();
    auto *message = new MessageErr(this, QStringLiteral("mse"), true);
    OutcomeTexts::showWrongAddress(message);
    return 0;
}

bool DebSettings::isFromFile()
{
    return checkBoxDW1->isChecked();
}

// Returns the name kept at file scope, whether or not the box is ticked now. It is empty when no
// file was ever chosen or when the last chooser was cancelled.
QString DebSettings::getDataFile()
{
    return dataFileName;
}

// Unticking opens nothing and leaves the last chosen name in place.
void DebSettings::getfiledialog()
{
    if (checkBoxDW1->isChecked())
        GetDatFile();
}

// The name is cleared before the chooser runs, so cancelling leaves it empty. value(0) also gives
// an empty string if the selection list is empty.
QString DebSettings::GetDatFile()
{
    // Built by hand rather than through the static helper so that it carries
    // its object name. "*" rather than "*.*": names without a dot count too.
    QFileDialog dialog(this, tr("Choose a filename with data"), QDir::currentPath(), tr("All   (*);;Text (*.txt)"));
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dataFileName.clear();
    if (dialog.exec() == QDialog::Accepted)
        dataFileName = dialog.selectedFiles().value(0);
    return dataFileName;
}

// Sets labels only; the default field values come from the constructor and are not touched on
// retranslation.
void DebSettings::languageChange()
{
    setWindowTitle(tr("Debbug settings"));
    textLabelDW1->setText(tr("IP address to send"));
    textLabelDW2->setText(tr("Scan port (HEX)"));
    textLabelDW3->setText(tr("Password check port"));
    textLabelDW4->setText(tr("Time out for rec."));
    spinBoxDW1->setSuffix(tr(" sec"));
    checkBoxDW1->setText(tr("Load packet data from file:"));
    pushButtonDW1->setText(tr("Apply"));
    pushButtonDW2->setText(tr("Close"));
}

// Retranslates, then passes the event on to QDialog.
void DebSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
