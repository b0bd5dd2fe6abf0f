#pragma once

#include <QByteArray>
#include <QWidget>

class QEvent;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The device's ARP table from the last monitor record: the valid entries,
// packed from the first row, as IP and MAC address. The monitor window
// refreshes it with every record, shown or not; "&Close" only hides it.
class MonArpTable : public QWidget
{
    Q_OBJECT
public:
    explicit MonArpTable(QWidget *parent = nullptr, const QString &name = QStringLiteral("moap"),
                         Qt::WindowFlags flags = Qt::Dialog);

public slots:
    // Copies the 30 entries (330 bytes) from arpdata (record byte 508).
    virtual void setData(const unsigned char *arpdata);
    virtual void ShowData();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *MonArpTableLayout = nullptr;
    QTableWidget *arptable2 = nullptr;
    QHBoxLayout *layoutAT = nullptr;
    QPushButton *pushButtonAT = nullptr;

    QByteArray arpData;
};
