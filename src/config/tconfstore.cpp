// Storing the pages into the record and the image, with every check.
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBox>

#include <cstring>
#include <functional>

#include "config/accesspointpage.h"
#include "config/core/configfields.h"
#include "config/dhcppage.h"
#include "config/firewallpage.h"
#include "config/networkpage.h"
#include "config/securitypage.h"
#include "config/sntppage.h"
#include "config/tconf.h"
#include "config/watchdogpage.h"
#include "config/wirelesspage.h"

using editor::BadField;
using editor::Check;

// Every page is stored into a copy. If any field is refused, the method returns false through
// refuseField, and both configRecord and imageBuffer are left as they were.
bool TConf::StoreChanges()
{
    // The record and the image change together, and only when every field
    // passed: after a refused store "&Undo" still shows the last good one.
    ConfigRecord work = configRecord;
    if (const Check bad = storeFields(work))
        return refuseField(*bad);
    // The password block is rebuilt from newPassword before encoding, so the image always carries
    // the block for the password that is current now.
    MakeDig();
    PasswordBlock block{};
    // The block starts zeroed and takes its bytes from challengeBlock, which MakeDig has just
    // filled.
    std::memcpy(block.data(), challengeBlock.get(), block.size());
    encodeImage(work, block, imageBuffer.get());
    configRecord = work;
    return true;
}

// The steps run in array order, and each returns an optional BadField. A step whose store cannot
// fail wraps it and returns nullopt. Each step works on r as the steps before it left it. Because
// r is the copy made by StoreChanges, fields written before a refusal never reach the record.
Check TConf::storeFields(ConfigRecord &r)
{
    const std::function<Check()> steps[] = {
        [&] { return TabPage->storeLines(r); },
        [&]() -> Check {
            // This rule belongs to no single field. The field is null and the page index names the
            // network tab, so refuseField only switches tabs and shows the message.
            if (hasWiredAndWireless(r.netLines))
                return std::nullopt;
            return BadField{nullptr, tr("You must select at least two devices \nETH, ETC or NAT and WLAN or WLAP"),
                            false, false, ConfigTab->indexOf(TabPage)};
        },
        [&]() -> Check {
            TabPage_2->storePortFilter(r);
            return std::nullopt;
        },
        [&] { return TabPage_2->storeMacFilter(r); },
        [&] { return TabPage_2->storeArpTable(r); },
        [&] { return TabPage_3->storeEth0(r); },
        [&] { return TabPage_4->storeAccessChecks(r); },
        [&] { return TabPage_5->storeBasic(r); },
        [&] { return TabPage_5->storeAdvanced(r, wepKeyLength); },
        [&] { return AccessPage->storeAssociated(r); },
        [&] { return TabPage_4->storeSnmpPasswords(r); },
        [&]() -> Check {
            AccessPage->storeAccessPoint(r);
            return std::nullopt;
        },
        [&] { return TabPage_6->storePing(r); },
        [&]() -> Check {
            TabPage_6->storeRestarts(r);
            return std::nullopt;
        },
        [&]() -> Check {
            TabPage_2->storeArpDevice(r);
            return std::nullopt;
        },
        [&]() -> Check {
            // The range is checked only when DHCP is on and both ends are non-zero. An end of 0
            // skips the check.
            if (r.dhcp0Enable != 1 || ipValue(r.dhcp0From) == 0 || ipValue(r.dhcp0To) == 0)
                return std::nullopt;
            return TabPage->checkDhcpRange(r, r.dhcp0From, r.dhcp0To);
        },
        [&] { return TabPage_3->storeEth1(r); },
        [&]() -> Check {
            // The second range counts only on a device whose hasEth1 is 1.
            if (r.hasEth1 != 1 || r.dhcp1Enable != 1 || ipValue(r.dhcp1From) == 0 || ipValue(r.dhcp1To) == 0)
                return std::nullopt;
            return TabPage->checkDhcpRange(r, r.dhcp1From, r.dhcp1To);
        },
        [&]() -> Check {
            TabPage_4->storePorts(r);
            return std::nullopt;
        },
        [&] { return TabPage_4->storeTrap(r); },
        [&] { return TabPage_7->storeValues(r); },
        [&]() -> Check {
            AccessPage->storeSplitEthernet(r);
            TabPage_4->storeTemperature(r);
            return std::nullopt;
        },
        [&] { return TabPage->storeForwards(r); },
        [&]() -> Check {
            // The WDS rule is checked against the wireless page's bridge state before that state
            // is stored, so a refusal leaves r without it.
            if (Check bad = AccessPage->refuseWdsBeside(TabPage_5->fullClientBridge()))
                return bad;
            TabPage_5->storeFullClientBridge(r);
            return std::nullopt;
        },
        [&] { return AccessPage->storeLateAssociated(r); },
    };
    for (const auto &step : steps)
        if (Check bad = step())
            return bad;
    return std::nullopt;
}

// The refused field is shown to the user in four steps: its tab, its tool box item, focus and the
// message. The method always returns false, so StoreChanges can return its result directly.
bool TConf::refuseField(const BadField &bad)
{
    int page = bad.page;
    // The loop stops at the first tab that contains the field. If no tab contains it, page stays
    // negative and the current tab is kept.
    for (int i = 0; page < 0 && bad.field && i < ConfigTab->count(); ++i)
        if (ConfigTab->widget(i)->isAncestorOf(bad.field))
            page = i;
    if (page >= 0)
        ConfigTab->setCurrentIndex(page);
    if (bad.field) {
        if (bad.openItem) {
            // Only the nearest QToolBox ancestor opens its item. The break leaves any outer tool
            // boxes as they are.
            for (QWidget *w = bad.field->parentWidget(); w; w = w->parentWidget()) {
                auto *box = qobject_cast<QToolBox *>(w);
                if (!box)
                    continue;
                for (int item = 0; item < box->count(); ++item)
                    if (box->widget(item)->isAncestorOf(bad.field))
                        box->setCurrentIndex(item);
                break;
            }
        }
        bad.field->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(bad.field); edit && bad.select)
            edit->selectAll();
    }
    WrongIp(bad.message);
    return false;
}

// The block depends on the new password and on the serial of the device the editor was opened for.
// Its block.size() bytes are copied into challengeBlock.
void TConf::MakeDig()
{
    const PasswordBlock block = makePasswordBlock(newPassword, deviceSerial);
    std::memcpy(challengeBlock.get(), block.data(), block.size());
}
