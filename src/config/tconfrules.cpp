// The editor's enable rules and input validators. Each page keeps its own
// rules; the editor gathers the facts that cross pages and asks each page.
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>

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
    const bool hasEth1 = configRecord.hasEth1 == 1;
    TabPage_6->updateEnables(TabPage_7->sntpOn());
    ConfigTab->setTabEnabled(ConfigTab->indexOf(AccessPage), TabPage_5->accessPointMode());
    // A zero result from the wireless page keeps the key length stored so far. A non-zero one
    // replaces it, and storeAdvanced later checks the keys against it.
    if (const int length = TabPage_5->updateEnables())
        wepKeyLength = length;
    TabPage_3->updateEnables(hasEth1);
    TabPage->updateEnables(hasEth1);
    TabPage_4->updateEnables(hasEth1);
    AccessPage->updateEnables();
}

// The validator is made once and shared by four pages; as a child of the editor it is freed with
// it. The pattern takes zero to twelve hex digits in either case, so empty and partly typed text
// stay acceptable while editing.
void TConf::Validators()
{
    if (!macValidator)
        macValidator =
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([0-9]|[A-F]|[a-f]){0,12}$")), this);
    TabPage_2->setMacValidator(macValidator);
    TabPage_4->setMacValidator(macValidator);
    TabPage_5->setMacValidator(macValidator);
    AccessPage->setMacValidator(macValidator);
}

void TConf::KeyClear()
{
    // The enables are run again so the pages match the cleared keys.
    TabPage_5->clearKeys();
    Update();
}

void TConf::TXRcheckXor1()
{
    TabPage_5->uncheckOtherChip(1);
}

void TConf::TXRcheckXor2()
{
    TabPage_5->uncheckOtherChip(2);
}
