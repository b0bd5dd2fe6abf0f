/*
 * Lays out 20 address fields in four columns of five, each column a stack of labels beside a stack
 * of fields, above the Accept, Reject, Export and Import buttons. The fields themselves hold the
 * table: setData fills them from 4 bytes per address, and saveTable parses every field into a
 * zero-filled table and writes it either into the settings file or to a table file of its own.
 * import and export_tab only choose a file and pass it on to importFile and exportFile. Every
 * failure is reported through WrongIp, which does not block.
 */
#include "dialogs/iptable.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "dialogs/infomessage.h"
#include "dialogs/messageerr.h"
#include "images/imagecollection.h"
#include "link/addresstext.h"
#include "widgetkit/buttons.h"
#include "widgetkit/fieldwidth.h"

namespace
{
// The fields fill each column from top to bottom: k = column * 5 + row, so column 1, row 2 is
// field 7, labelled "IP 8:". The 4 x 5 = 20 fields must match settingsfile::ScanEntries, the
// length of textLabel and fields, which the other loops run to.
constexpr int Columns = 4;
constexpr int RowsPerColumn = 5;

} // namespace

IPtable::IPtable(QWidget *parent, const QString &name, bool modal, const QString &settingsFolder_)
    : QDialog(parent), settingsFolder(settingsFolder_)
{
    setObjectName(name.isEmpty() ? QStringLiteral("IPtable") : name);
    setModal(modal);
    setWindowIcon(images::pixmap(QStringLiteral("insert-table.png")));

    IPtableLayout = new QVBoxLayout(this);
    IPtableLayout->setObjectName(QStringLiteral("IPtableLayout"));
    IPtableLayout->setContentsMargins(11, 11, 11, 11);
    IPtableLayout->setSpacing(6);

    layout182 = new QHBoxLayout();
    layout182->setObjectName(QStringLiteral("layout182"));
    layout182->setSpacing(6);
    for (int column = 0; column < Columns; ++column) {
        // layout169/170, 171/172, 173/174, 175/176: labels beside their fields.
        auto *labels = new QVBoxLayout();
        labels->setObjectName(QStringLiteral("layout%1").arg(169 + 2 * column));
        labels->setSpacing(6);
        auto *edits = new QVBoxLayout();
        edits->setObjectName(QStringLiteral("layout%1").arg(170 + 2 * column));
        edits->setSpacing(6);
        for (int row = 0; row < RowsPerColumn; ++row) {
            const int k = column * RowsPerColumn + row;
            textLabel[k] = new QLabel(this);
            textLabel[k]->setObjectName(QStringLiteral("textLabel%1").arg(k + 1));
            labels->addWidget(textLabel[k]);

            fields[k] = new QLineEdit(this);
            fields[k]->setObjectName(k == 0 ? QStringLiteral("lineEditSecIP")
                                            : QStringLiteral("lineEditSecIP_%1").arg(k + 1));
            fields[k]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // At least 100 pixels, and never so narrow that a full address
            // loses its first digit.
            fields[k]->setMinimumWidth(widgetkit::addressFieldWidth(fields[k], 100));
            // The mask allows only digits, at most three for each part, with a space for each
            // empty place; it does not limit a part's value, so a part such as 999 can still be
            // typed.
            fields[k]->setInputMask(QStringLiteral("000.000.000.000; "));
            // Under the mask this shows the three dots with every digit place empty, until setData
            // fills the field.
            fields[k]->setText(QStringLiteral("..."));
            edits->addWidget(fields[k]);
        }
        layout182->addLayout(labels);
        layout182->addLayout(edits);
    }
    IPtableLayout->addLayout(layout182);
    IPtableLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    layout204 = new QHBoxLayout();
    layout204->setObjectName(QStringLiteral("layout204"));
    layout204->setSpacing(6);
    pushButtonIPAcc = widgetkit::answerButton(this, "pushButtonIPAcc", "start.png");
    pushButtonIPRej = widgetkit::answerButton(this, "pushButtonIPRej", "stop.png");
    pushButtonIPExp = widgetkit::answerButton(this, "pushButtonIPExp", "export.png");
    pushButtonIPImp = widgetkit::answerButton(this, "pushButtonIPImp", "revert.png");
    layout204->addWidget(pushButtonIPAcc);
    layout204->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout204->addWidget(pushButtonIPRej);
    layout204->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout204->addWidget(pushButtonIPExp);
    layout204->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout204->addWidget(pushButtonIPImp);
    IPtableLayout->addLayout(layout204);

    languageChange();
    resize(QSize(583, 216).expandedTo(minimumSizeHint()));

    connect(pushButtonIPAcc, &QPushButton::clicked, this, &IPtable::dosaveIP);
    // Closes the dialog without saving; the fields are not written anywhere.
    connect(pushButtonIPRej, &QPushButton::clicked, this, &IPtable::close);
    connect(pushButtonIPExp, &QPushButton::clicked, this, &IPtable::export_tab);
    connect(pushButtonIPImp, &QPushButton::clicked, this, &IPtable::import);
}

void IPtable::languageChange()
{
    setWindowTitle(tr("IP table for scan"));
    for (int k = 0; k < settingsfile::ScanEntries; ++k)
        textLabel[k]->setText(tr("IP %1:").arg(k + 1));
    pushButtonIPAcc->setText(tr("&Accept"));
    pushButtonIPAcc->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonIPRej->setText(tr("&Reject"));
    pushButtonIPRej->setShortcut(QKeySequence(tr("Alt+R")));
    pushButtonIPExp->setText(tr("&Export"));
    pushButtonIPExp->setShortcut(QKeySequence(tr("Alt+E")));
    pushButtonIPImp->setText(tr("&Import"));
    pushButtonIPImp->setShortcut(QKeySequence(tr("Alt+I")));
}

void IPtable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

bool IPtable::parseIp(const QString &text, unsigned char out[4])
{
    // The :: prefix calls the free function from link/addresstext.h; without it, the call would be
    // this member calling itself.
    return ::parseIp(text, out);
}

void IPtable::setData(const unsigned char *IPtableaddresses)
{
    for (int k = 0; k < settingsfile::ScanEntries; ++k)
        fields[k]->setText(addressText(IPtableaddresses + 4 * k));
}

bool IPtable::saveTable(QString name, char mode)
{
    // Any other mode fails at once, with no message and nothing written.
    if (mode != 0 && mode != 1)
        return false;
    // Zero-filled, so every byte that no field writes stays 0.
    unsigned char table[settingsfile::TableSize] = {};
    for (int k = 0; k < settingsfile::ScanEntries; ++k) {
        // The first field that fails to parse stops the save: nothing is written, and that field
        // gets the focus with its text selected so that it can be retyped at once.
        if (!parseIp(fields[k]->text(), table + 4 * k)) {
            fields[k]->setFocus();
            fields[k]->selectAll();
            WrongIp(tr("You entered wrong  IP  address."));
            return false;
        }
    }
    const bool written = mode == 0 ? patchScanTable(name, table) : writeScanTableFile(name, table);
    if (!written) {
        WrongIp(tr("File ") + name + tr("\n can't be written."));
        return false;
    }
    return true;
}

void IPtable::dosaveIP()
{
    // The dialog closes only once the table is written; on any failure it stays open behind the
    // message.
    if (saveTable(settingsFilePath(settingsFolder), 0))
        close();
}

void IPtable::WrongIp(QString textik)
{
    // The message deletes itself when closed and is shown without exec(), so WrongIp returns at
    // once and saveTable returns false while the message is still on screen.
    auto *message = new MessageErr(this, QStringLiteral("errmes"), true);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->ShowText(textik, QColor(10, 10, 160));
    message->show();
}

void IPtable::import()
{
    QFileDialog dialog(this, tr("Choose a filename with configuration"), QDir::currentPath(),
                       tr("All   (*);;IP table   (*.dat)"));
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog or an empty selection leaves the fields unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    importFile(dialog.selectedFiles().constFirst());
}

void IPtable::importFile(const QString &fileName)
{
    unsigned char table[settingsfile::TableSize];
    // Only a table read in full replaces the fields; on either error they keep what they held.
    switch (readScanTableFile(fileName, table)) {
    case TableFileStatus::Ok:
        setData(table);
        break;
    case TableFileStatus::WrongSize:
        WrongIp(tr("File ") + fileName + tr("\n isn't valid IP table."));
        break;
    case TableFileStatus::CannotOpen:
        WrongIp(tr("File ") + fileName + tr("\n can't be read."));
        break;
    }
}

void IPtable::export_tab()
{
    QFileDialog dialog(this, tr("Choose a filename to save configuration"), QDir::currentPath(),
                       tr("All   (*);;IP Table   (*.dat)"));
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The form asks its own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportFile(dialog.selectedFiles().constFirst());
}

bool IPtable::exportFile(const QString &fileName)
{
    if (QFileInfo::exists(fileName)) {
        // Built on the stack, and exec() waits for the answer; anything but "&Yes", including
        // closing the window, cancels the export without any further message.
        InfoMessage question(this, QStringLiteral("infomess"), true);
        question.showText(tr("File ") + fileName + tr(" exists.\nDo you want rewrite it?"), QColor(0, 0, 140));
        if (question.exec() != 1)
            return false;
    }
    return saveTable(fileName, 1);
}
