// Showing the record on the editor's pages.
#include "config/accesspointpage.h"
#include "config/dhcppage.h"
#include "config/firewallpage.h"
#include "config/networkpage.h"
#include "config/securitypage.h"
#include "config/sntppage.h"
#include "config/tconf.h"
#include "config/watchdogpage.h"
#include "config/wirelesspage.h"

void TConf::ShowValues()
{
    const ConfigRecord &r = configRecord;
    TabPage->showForwards(r);
    TabPage_5->showBasic(r);
    TabPage_5->showAdvanced(r);
    Update();
    // The keys get the limit and validator of the form they are shown in
    // before their texts, also with WEP off: a 26-digit key is never cut
    // to the limit an earlier ASCII choice left behind.
    TabPage_5->applyKeyForm();
    TabPage_5->showKeys(r);
    TabPage_5->showAuthentication(r);
    TabPage->showLines(r);
    TabPage_2->showValues(r);
    TabPage_3->showValues(r);
    TabPage_6->showValues(r);
    TabPage_4->showValues(r);
    AccessPage->showSplitEthernet(r);
    AccessPage->showValues(r);
    TabPage_7->showValues(r);
}

void TConf::UndoChanges()
{
    ShowValues();
    Update();
}
