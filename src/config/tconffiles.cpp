// The editor's ".tcfg" files.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>

#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"
#include "config/tconf.h"
#include "dialogs/infomessage.h"

namespace
{
QString fileFilter()
{
    return TConf::tr("All   (*);;Tarv config   (*.tcfg)");
}
} // namespace

void TConf::fileOpen()
{
    QFileDialog dialog(this, tr("Choose a filename with configuration"), QDir::currentPath(), fileFilter());
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.selectedFiles().value(0);
    if (!name.isEmpty())
        openFile(name);
}

bool TConf::openFile(const QString &name)
{
    std::uint8_t bytes[configimage::Size];
    tcfg::Error error = tcfg::Error::None;
    QString detail;
    if (!tcfg::readFile(name, bytes, &error, &detail)) {
        QString message = tr("File %1\n isn't valid Tarv config filename.").arg(name);
        if (error == tcfg::Error::WrongSize)
            message += tr("\nA configuration file has %1 bytes, this one has %2.").arg(tcfg::FileSize).arg(detail);
        WrongIp(message);
        return false;
    }
    // Whether the device has a second port and card is a fact of the device,
    // not of the file: a file saved from another model keeps this device's.
    bytes[configimage::HasEth1Offset] = configRecord.hasEth1;
    bytes[configimage::HasWlan1Offset] = configRecord.hasWlan1;
    std::memcpy(imageBuffer.get(), bytes, configimage::Size);
    currentFileName = name;
    ApplyFromFile();
    return true;
}

void TConf::fileSave()
{
    if (!currentFileName.isEmpty())
        DoSaveF(currentFileName);
    else
        fileSaveAs();
}

void TConf::fileSaveAs()
{
    QFileDialog dialog(this, tr("Choose a filename to save configuration"), QDir::currentPath(), fileFilter());
    dialog.setObjectName(QStringLiteral("Open file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The editor asks its own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.selectedFiles().value(0);
    if (name.isEmpty())
        return;
    if (QFileInfo::exists(name)) {
        InfoMessage question(this, QStringLiteral("infomess"), true);
        question.showText(tr("File %1 exists.\nDo you want rewrite it?").arg(name), QColor(0, 0, 140));
        if (question.exec() != 1)
            return;
    }
    DoSaveF(name);
}

void TConf::DoSaveF(const QString &fileName)
{
    if (!StoreChanges())
        return;
    // The file never carries the password block: it is written as zeros and
    // rebuilt by the store before every device write.
    tcfg::Error error = tcfg::Error::None;
    QString detail;
    if (!tcfg::writeFile(fileName, imageBuffer.get(), &error, &detail)) {
        WrongIp(tr("File %1\n can't be written.\n%2").arg(fileName, detail));
        return;
    }
    currentFileName = fileName;
}
