// The editor's enable rules and input validators.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBox>

#include "config/accesspointpage.h"
#include "config/dhcppage.h"
#include "config/firewallpage.h"
#include "config/networkpage.h"
#include "config/securitypage.h"
#include "config/sntppage.h"
#include "config/tconf.h"
#include "config/watchdogpage.h"
#include "config/wirelesspage.h"

void TConf::Update()
{
    WirelessPage *wl = TabPage_5;
    WatchdogPage *wd = TabPage_6;
    DhcpPage *dhcp = TabPage_3;
    SecurityPage *sec = TabPage_4;
    const bool hasEth1 = configRecord.hasEth1 == 1;
    const bool accessPoint = wl->radioButton6_1->isChecked();
    const bool prism = wl->comboBox1->currentIndex() == 2;

    wd->checkBoxTR_NTPR->setEnabled(TabPage_7->checkBoxSNTP->isChecked());
    wl->spinBox1->setEnabled(wl->radioButton5->isChecked() || accessPoint);
    ConfigTab->setTabEnabled(ConfigTab->indexOf(AccessPage), accessPoint);
    wl->spinBox2->setEnabled(wl->checkBoxAWT1->isChecked() || wl->checkBoxAWT2->isChecked());

    const bool wep = wl->checkBox3->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(wl->radioButtonAW15), static_cast<QWidget *>(wl->radioButtonAW16),
                       static_cast<QWidget *>(wl->radioButtonAW17), static_cast<QWidget *>(wl->radioButtonAW18)})
        w->setEnabled(wep);
    for (QLineEdit *key : wl->lineEditK)
        key->setEnabled(wep);
    // With WEP off the keys keep the limit and validator they last had.
    if (wep) {
        if (const int length = wl->applyKeyForm())
            wepKeyLength = length;
    }

    const bool ntp = wd->checkBoxTR_NTPR->isChecked();
    for (QSpinBox *spin : {wd->spinBoxNTPH, wd->spinBoxNTPM, wd->spinBoxNTPS})
        spin->setEnabled(ntp);
    const bool time = wd->checkBoxTR_STR->isChecked();
    for (QSpinBox *spin : {wd->spinBoxSTRH, wd->spinBoxSTRM, wd->spinBoxSTRS})
        spin->setEnabled(time);

    const bool eth0Server = dhcp->checkBoxDHCP1->isChecked();
    for (QLineEdit *edit : {dhcp->lineEditDHCP1, dhcp->lineEditDHCP2, dhcp->lineEditDHCP3, dhcp->lineEditDHCP4})
        edit->setEnabled(eth0Server);
    dhcp->checkBoxDHCP1_2->setEnabled(hasEth1);
    TabPage->toolBoxNetwork->setItemEnabled(1, hasEth1);
    // The item's contents too, should a refused field ever open it.
    TabPage->page2->setEnabled(hasEth1);
    sec->checkBoxTempEn->setEnabled(!hasEth1);
    sec->spinBoxTemp->setEnabled(!hasEth1);
    const bool eth1Server = dhcp->checkBoxDHCP1_2->isChecked() && hasEth1;
    for (QLineEdit *edit : {dhcp->lineEditDHCP1_2, dhcp->lineEditDHCP2_2, dhcp->lineEditDHCP3_2, dhcp->lineEditDHCP4_2})
        edit->setEnabled(eth1Server);

    const bool mac1 = sec->checkBoxSec2->isChecked();
    sec->lineEditSecMac->setEnabled(mac1);
    if (!mac1)
        sec->checkBoxSec2_2->setChecked(false);
    sec->checkBoxSec2_2->setEnabled(mac1);
    sec->lineEditSecMac2->setEnabled(sec->checkBoxSec2_2->isChecked());
    const bool ip1 = sec->checkBoxSec3->isChecked();
    sec->lineEditSecIP->setEnabled(ip1);
    if (!ip1)
        sec->checkBoxSec3_2->setChecked(false);
    sec->checkBoxSec3_2->setEnabled(ip1);
    sec->lineEditSecIP2->setEnabled(sec->checkBoxSec3_2->isChecked());

    // MDI/MDX is shown from the record by ShowValues alone: a choice the
    // user made holds through every other click until it is stored.

    const bool associated = AccessPage->checkBoxAP1->isChecked();
    for (QLineEdit *mac : AccessPage->lineEditAP1)
        mac->setEnabled(associated);
    AccessPage->lineEditAPWDS->setEnabled(AccessPage->checkBoxWDS->isChecked());

    for (QWidget *w : {static_cast<QWidget *>(wl->ButtonGroup2), static_cast<QWidget *>(wl->buttonGroup6),
                       static_cast<QWidget *>(wl->buttonGroupRoaming), static_cast<QWidget *>(wl->groupBox2),
                       static_cast<QWidget *>(wl->spinBox4)})
        w->setEnabled(prism);
    wl->buttonGroup5_2->setEnabled(accessPoint && prism);
    wl->buttonGroup5_3->setEnabled(accessPoint && prism);
}

void TConf::Validators()
{
    if (!macValidator)
        macValidator =
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([0-9]|[A-F]|[a-f]){0,12}$")), this);
    QList<QLineEdit *> macs = {TabPage_5->lineEdit1, TabPage_4->lineEditSecMac, TabPage_4->lineEditSecMac2,
                               AccessPage->lineEditAPWDS};
    for (QLineEdit *edit : TabPage_2->lineEditMF)
        macs << edit;
    for (QLineEdit *edit : TabPage_2->lineEditAIP2)
        macs << edit;
    for (QLineEdit *edit : AccessPage->lineEditAP1)
        macs << edit;
    for (QLineEdit *edit : macs)
        edit->setValidator(macValidator);
}

void TConf::KeyClear()
{
    for (QLineEdit *key : TabPage_5->lineEditK)
        key->clear();
    Update();
}

void TConf::TXRcheckXor1()
{
    if (TabPage_5->checkBoxAWT1->isChecked())
        TabPage_5->checkBoxAWT2->setChecked(false);
}

void TConf::TXRcheckXor2()
{
    if (TabPage_5->checkBoxAWT2->isChecked())
        TabPage_5->checkBoxAWT1->setChecked(false);
}
