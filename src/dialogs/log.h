#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>

#include "exchange/logops.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

// Shows one downloaded device log: its entries in time order, times in the
// chosen zone. Keeps its own copy of both pages so the zone can be switched
// at any time; sends nothing.
class LOG : public QDialog
{
    Q_OBJECT
public:
    explicit LOG(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

    virtual QString timeText(std::uint32_t time);

    // As the slot, for pages held in byte arrays (each from its first record);
    // bytes beyond an array's end count as zero.
    void SetData(const QByteArray &firstPage, const QByteArray &secondPage, unsigned char kind);

public slots:
    // Each pointer is a page from its first record (byte 4 of the datagram)
    // and must give 1500 readable bytes. kind 1: the success log, else the
    // error log.
    virtual void SetData(const unsigned char *firstPage, const unsigned char *secondPage, unsigned char kind);
    // Shows the first count entries of the pages (0..42).
    virtual void ShowData(int count);
    virtual void ChangeTZone();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *LOGLayout = nullptr;
    QTableWidget *tableLog = nullptr;
    // Says so when the log shown holds no entry, where an empty table alone
    // could be taken for a failed download.
    QLabel *textLabelEmpty = nullptr;
    QHBoxLayout *layout417 = nullptr;
    QGroupBox *buttonGroup55 = nullptr;
    QButtonGroup *buttonGroup55Buttons = nullptr;
    QRadioButton *radioButtonUT0 = nullptr;
    QRadioButton *radioButtonUT1 = nullptr;
    QPushButton *pushButton7 = nullptr;

    // A new viewer of a downloaded log over parent (not modal), named name,
    // shown with the download's entries and the log's caption.
    static LOG *open(QWidget *parent, const QString &name, exch::DeviceLog log, const exch::LogDownload &download);

private:
    static constexpr int TimeColumnWidth = 150;
    static constexpr int TextColumnWidth = 380;

    void clearRows();
    void fitColumns();
    int zoneFromButtons() const;

    static constexpr int PageCopySize = 4096;
    QByteArray firstCopy;
    QByteArray secondCopy;
    int entryCount = 1;
    int timeZone = 1;
};
