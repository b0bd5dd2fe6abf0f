#pragma once

#include <QList>
#include <QWidget>

#include "config/core/configimage.h"
#include "config/pagekit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// Page "DHCP" of the configuration editor: the DHCP servers of Eth0 and
// Eth1 and the two DNS servers they hand out.
class DhcpPage : public QWidget
{
    Q_OBJECT
public:
    explicit DhcpPage(QWidget *parent = nullptr);

    void languageChange();

    void showValues(const ConfigRecord &r);
    editor::Check storeEth0(ConfigRecord &r) const;
    editor::Check storeEth1(ConfigRecord &r) const;

    // Each server's fields follow its box; Eth1's server needs the port.
    void updateEnables(bool hasEth1);
    // The page's part of the editor's keyboard focus order.
    QList<QWidget *> focusChain() const;

signals:
    void rulesChanged();

private:
    QGroupBox *groupBox5 = nullptr;

    QCheckBox *checkBoxDHCP1 = nullptr;
    QLabel *textLabel1_2 = nullptr;
    QLabel *textLabel3_3 = nullptr;
    QLineEdit *lineEditDHCP1 = nullptr;
    QLineEdit *lineEditDHCP3 = nullptr;
    QLabel *textLabel2_3 = nullptr;
    QLabel *textLabel4_2 = nullptr;
    QLineEdit *lineEditDHCP2 = nullptr;
    QLineEdit *lineEditDHCP4 = nullptr;

    QCheckBox *checkBoxDHCP1_2 = nullptr;
    QLabel *textLabel1_2_2 = nullptr;
    QLabel *textLabel3_3_2 = nullptr;
    QLineEdit *lineEditDHCP1_2 = nullptr;
    QLineEdit *lineEditDHCP3_2 = nullptr;
    QLabel *textLabel2_3_2 = nullptr;
    QLabel *textLabel4_2_2 = nullptr;
    QLineEdit *lineEditDHCP2_2 = nullptr;
    QLineEdit *lineEditDHCP4_2 = nullptr;

    QLabel *textLabel5_2 = nullptr;
    QLineEdit *lineEditDHCP9 = nullptr;
    QLabel *textLabel6_2 = nullptr;
    QLineEdit *lineEditDHCP10 = nullptr;
};
