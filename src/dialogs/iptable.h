#pragma once

#include <QDialog>
#include <QString>

#include "link/settingsrecord.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// The scan address table: 20 remembered addresses that a scan asks after its
// broadcast. The fields are the only state; "&Accept" patches them into the
// settings file, "&Export"/"&Import" move them through 80-byte table files.
class IPtable : public QDialog
{
    Q_OBJECT
public:
    // settingsFolder: where "tconf.ini" lies; the working directory when empty.
    explicit IPtable(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
                     const QString &settingsFolder = QString());

    // mode 0: into the settings file name (bytes 7 to 86, the rest kept);
    // mode 1: an 80-byte table file name. False when a field was refused or
    // the file could not be written; each case shows its message.
    virtual bool saveTable(QString name, char mode);
    virtual bool parseIp(const QString &text, unsigned char out[4]);

    // The two halves of import() and export_tab() after the file dialog.
    void importFile(const QString &fileName);
    bool exportFile(const QString &fileName);

public slots:
    virtual void setData(const unsigned char *IPtableaddresses);
    virtual void dosaveIP();
    virtual void WrongIp(QString textik);
    virtual void import();
    virtual void export_tab();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QLabel *textLabel[settingsfile::ScanEntries] = {}; // textLabel1 .. textLabel20
    QLineEdit *fields[settingsfile::ScanEntries] = {}; // lineEditSecIP, lineEditSecIP_2 .. lineEditSecIP_20
    QPushButton *pushButtonIPAcc = nullptr;
    QPushButton *pushButtonIPRej = nullptr;
    QPushButton *pushButtonIPExp = nullptr;
    QPushButton *pushButtonIPImp = nullptr;

private:
    QVBoxLayout *IPtableLayout = nullptr;
    QHBoxLayout *layout182 = nullptr;
    QHBoxLayout *layout204 = nullptr;
    QString settingsFolder;
};
