#pragma once

#include <QByteArray>
#include <QDialog>

class QEvent;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The wireless stations associated with the device: MAC address, time
// associated and link quality of each valid entry, packed from the first row.
class MacAssoc : public QDialog
{
    Q_OBJECT
public:
    explicit MacAssoc(QWidget *parent = nullptr, const QString &name = QStringLiteral("assoc"), bool modal = false,
                      Qt::WindowFlags flags = Qt::Dialog);

public slots:
    // Copies the 40 entries (480 bytes: stations 1..30, then 31..40).
    virtual void SetData(const unsigned char *entries);
    virtual void showData();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *MacAssocLayout = nullptr;
    QTableWidget *tablemaca1 = nullptr;
    QHBoxLayout *layoutMaca = nullptr;
    QPushButton *pushButtonmaca = nullptr;

    QByteArray stationData;
};
