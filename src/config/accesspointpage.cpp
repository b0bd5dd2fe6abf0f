/*
 * Builds and drives the "Access point" page: two tool box items, one with the associated-MAC
 * fields in a two-column grid, one with WDS and the access point's own settings. showValues and
 * showSplitEthernet copy a ConfigRecord into the widgets, and the store methods copy it back. The
 * MAC store methods return a Check that names the first field refused. Storing comes in separate
 * parts so a caller can run each at its own point: the first associated MACs with both enable
 * flags and the WDS MAC, then the access point settings, split Ethernet, and the remaining MACs.
 * Clicks on either enable box emit rulesChanged, and updateEnables applies the enable rules.
 */
#include "config/accesspointpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// Object names of the MAC labels by index: entry i names the label of MAC i + 1, whatever digits
// the name carries. The list has exactly MacCount entries.
const char *const assocLabelNames[AccessPointPage::MacCount] = {
    "textLabel1_4",    "textLabel2_6",    "textLabel3_5",      "textLabel4_3",      "textLabel5_4",
    "textLabel6_4",    "textLabel7_4",    "textLabel8_2",      "textLabel9_2_2",    "textLabel10_3_2",
    "textLabel11_2_2", "textLabel12_3",   "textLabel13_3",     "textLabel14_2_2",   "textLabel15_2_2",
    "textLabel16_3",   "textLabel13_3_2", "textLabel14_2_2_2", "textLabel15_2_2_2", "textLabel16_3_2",
    "textLabel9_2",    "textLabel10_3",   "textLabel11_2",     "textLabel12",       "textLabel13",
    "textLabel14_2",   "textLabel15_2",   "textLabel16",       "textLabel9_2_4",    "textLabel10_3_4",
    "textLabel11_2_4", "textLabel12_5",   "textLabel13_5",     "textLabel14_2_4",   "textLabel15_2_4",
    "textLabel16_5",   "textLabel13_3_3", "textLabel14_2_2_3", "textLabel15_2_2_3", "textLabel16_3_3"};
} // namespace

// Entry 9 holds 21, so MAC 21's label and field are created ninth, before MAC 9's.
const std::array<int, AccessPointPage::MacCount> AccessPointPage::creationOrder = {
    1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 23, 24, 25, 26, 27, 28, 11, 9,  12, 10,
    36, 30, 34, 35, 29, 32, 31, 33, 13, 14, 15, 16, 18, 17, 20, 19, 37, 40, 39, 38};

AccessPointPage::AccessPointPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccessPage"));
    toolBox5 = new QToolBox(this);
    toolBox5->setObjectName(QStringLiteral("toolBox5"));
    pageLayout(this)->addWidget(toolBox5);

    // The Associated MAC item is added first, so setCurrentIndex(0) opens it.
    buildAssociated();
    buildWds();
    toolBox5->setCurrentIndex(0);
    // clicked fires only on a user action, not on setChecked, so showValues loading a record emits
    // no rulesChanged.
    connect(checkBoxAP1, &QCheckBox::clicked, this, &AccessPointPage::rulesChanged);
    connect(checkBoxWDS, &QCheckBox::clicked, this, &AccessPointPage::rulesChanged);
}

void AccessPointPage::buildAssociated()
{
    QVBoxLayout *itemLayout = nullptr;
    page1_3 = makeItem(this, QStringLiteral("page1_3"), &itemLayout);

    groupBox7_2 = makeGroupBox(page1_3, QStringLiteral("groupBox7_2"));
    auto *grid = new QGridLayout(groupBox7_2);
    grid->setContentsMargins(11, 6, 11, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // The loop walks creationOrder rather than 1..MacCount, so widgets are created in that order
    // while their cells still follow the MAC number. For example, MAC 21 (i = 20) goes to row 0,
    // with its label in column 3 and its field in column 4.
    for (int number : creationOrder) {
        const int i = number - 1;
        assocMacLabels[i] = makeLabel(groupBox7_2, QLatin1String(assocLabelNames[i]));
        lineEditAP1[i] = makeMacField(groupBox7_2, editor::numbered("lineEditAP1", number));
        // Column 1 holds MAC 1 to 20, column 2 MAC 21 to 40; each cell is a label and its field.
        const int row = i % 20;
        const int column = i < 20 ? 1 : 3;
        grid->addWidget(assocMacLabels[i], row, column);
        grid->addWidget(lineEditAP1[i], row, column + 1);
    }
    checkBoxAP1 = makeCheckBox(groupBox7_2, QStringLiteral("checkBoxAP1"));
    // The enable box sits in column 0 of the first row, top-aligned and left of both MAC columns.
    // The zero minimum width lets that column shrink to the box.
    grid->addWidget(checkBoxAP1, 0, 0, Qt::AlignTop);
    grid->setColumnMinimumWidth(0, 0);
    itemLayout->addWidget(groupBox7_2);
    itemLayout->addStretch();
    toolBox5->addItem(page1_3, QStringLiteral("Associated MAC"));
}

void AccessPointPage::buildWds()
{
    QVBoxLayout *itemLayout = nullptr;
    page2_3 = makeItem(this, QStringLiteral("page2_3"), &itemLayout);

    groupBox9 = makeGroupBox(page2_3, QStringLiteral("groupBox9"));
    checkBoxWDS = makeCheckBox(groupBox9, QStringLiteral("checkBoxWDS"));
    textLabel41 = makeLabel(groupBox9, QStringLiteral("textLabel41"));
    lineEditAPWDS = makeMacField(groupBox9, QStringLiteral("lineEditAPWDS"));
    QHBoxLayout *wds = rowLayout(groupBox9, {checkBoxWDS});
    wds->setSpacing(6);
    wds->addWidget(textLabel41);
    wds->addWidget(lineEditAPWDS);
    wds->addStretch();
    itemLayout->addWidget(groupBox9);

    checkBoxSplEth = makeCheckBox(page2_3, QStringLiteral("checkBoxSplEth"));
    itemLayout->addWidget(checkBoxSplEth);
    checkBoxAP2 = makeCheckBox(page2_3, QStringLiteral("checkBoxAP2"));
    itemLayout->addWidget(checkBoxAP2);

    textLabel1_3 = makeLabel(page2_3, QStringLiteral("textLabel1_3"));
    // These ranges bound what storeAccessPoint casts: 1..1000 and 1..100 fit its 16-bit casts, and
    // 0..255 exactly fills the 8-bit cast of maxStations.
    spinBoxAP1 = makeSpinBox(page2_3, QStringLiteral("spinBoxAP1"), 1, 1000);
    textLabel2_5 = makeLabel(page2_3, QStringLiteral("textLabel2_5"));
    spinBoxAP2 = makeSpinBox(page2_3, QStringLiteral("spinBoxAP2"), 0, 255);
    textLabel3_4 = makeLabel(page2_3, QStringLiteral("textLabel3_4"));
    spinBoxAP3 = makeSpinBox(page2_3, QStringLiteral("spinBoxAP3"), 1, 100);
    auto *timing = new QHBoxLayout();
    timing->setSpacing(6);
    timing->addWidget(textLabel1_3);
    timing->addWidget(spinBoxAP1);
    timing->addStretch();
    timing->addWidget(textLabel2_5);
    timing->addWidget(spinBoxAP2);
    timing->addStretch();
    timing->addWidget(textLabel3_4);
    timing->addWidget(spinBoxAP3);
    itemLayout->addLayout(timing);

    checkBoxAP3 = makeCheckBox(page2_3, QStringLiteral("checkBoxAP3"));
    itemLayout->addWidget(checkBoxAP3);
    itemLayout->addStretch();
    toolBox5->addItem(page2_3, QStringLiteral("WDS MAC"));
}

void AccessPointPage::languageChange()
{
    groupBox7_2->setTitle(text("Associated MAC addresses"));
    checkBoxAP1->setText(text("MAC enable"));
    // The text comes from the index, so label i reads "MAC i + 1" whatever its object name or
    // creation position.
    for (int i = 0; i < MacCount; ++i)
        assocMacLabels[i]->setText(text("MAC %1").arg(i + 1));

    groupBox9->setTitle(text("WDS MAC addresses"));
    checkBoxWDS->setText(text("WDS enable"));
    textLabel41->setText(text("WDS MAC:"));
    checkBoxSplEth->setText(text("Split ethernet"));
    checkBoxAP2->setText(text("Closed wireless"));
    textLabel1_3->setText(text("Beacon interval:"));
    spinBoxAP1->setSuffix(text(" ms"));
    textLabel2_5->setText(text("Max. assoc. stations:"));
    textLabel3_4->setText(text("DTIM interval:"));
    checkBoxAP3->setText(text("Multicast PM buffering"));
}

void AccessPointPage::showValues(const ConfigRecord &r)
{
    for (int k = 0; k < MacCount; ++k)
        lineEditAP1[k]->setText(macText(r.assocMacs[k]));
    lineEditAPWDS->setText(macText(r.wdsMac));
    // A flag shows checked only when it is exactly 1; any other stored value shows unchecked.
    checkBoxWDS->setChecked(r.wdsEnable == 1);
    checkBoxAP1->setChecked(r.assocMacEnable == 1);
    checkBoxAP2->setChecked(r.closedWireless == 1);
    checkBoxAP3->setChecked(r.multicastBuffering == 1);
    // QSpinBox clamps values outside its range, so a stored beacon interval of 0 shows as 1 and
    // would be stored back as 1.
    spinBoxAP1->setValue(r.beaconInterval);
    spinBoxAP2->setValue(r.maxStations);
    spinBoxAP3->setValue(r.dtimInterval);
}

void AccessPointPage::showSplitEthernet(const ConfigRecord &r)
{
    const bool port = r.hasEth1 == 1;
    // Without a second Ethernet port the box is unchecked and disabled, even when the record's
    // splitEthernet is 1. storeSplitEthernet then reads it as unchecked.
    checkBoxSplEth->setChecked(port && r.splitEthernet == 1);
    checkBoxSplEth->setEnabled(port);
}

Check AccessPointPage::storeAssociated(ConfigRecord &r) const
{
    // Only MACs below AssocMacFirstPart are handled here; the rest wait for storeLateAssociated.
    // The first bad text returns at once: the MACs before it are already written into r, while
    // neither enable flag nor the WDS MAC is.
    for (int k = 0; k < configimage::AssocMacFirstPart; ++k)
        if (!macFromText(lineEditAP1[k]->text(), r.assocMacs[k]))
            return refuse(lineEditAP1[k], text("You entered wrong MAC address in\nAccess point table."));
    // The flags are written only once all of these MACs have parsed, and before the WDS MAC is
    // checked, so a bad WDS MAC leaves them already written.
    r.assocMacEnable = flag(checkBoxAP1);
    r.wdsEnable = flag(checkBoxWDS);
    if (!macFromText(lineEditAPWDS->text(), r.wdsMac))
        return refuse(lineEditAPWDS, text("You entered wrong WDS MAC address in\nAccess point table, line 1."));
    return std::nullopt;
}

void AccessPointPage::storeAccessPoint(ConfigRecord &r) const
{
    r.closedWireless = flag(checkBoxAP2);
    r.beaconInterval = static_cast<std::uint16_t>(spinBoxAP1->value());
    r.maxStations = static_cast<std::uint8_t>(spinBoxAP2->value());
    r.dtimInterval = static_cast<std::uint16_t>(spinBoxAP3->value());
    r.multicastBuffering = flag(checkBoxAP3);
}

void AccessPointPage::storeSplitEthernet(ConfigRecord &r) const
{
    r.splitEthernet = flag(checkBoxSplEth);
}

Check AccessPointPage::storeLateAssociated(ConfigRecord &r) const
{
    // Picks up where storeAssociated stopped, from AssocMacFirstPart up to MacCount, with the same
    // stop-at-the-first-bad rule.
    for (int k = configimage::AssocMacFirstPart; k < MacCount; ++k)
        if (!macFromText(lineEditAP1[k]->text(), r.assocMacs[k]))
            return refuse(lineEditAP1[k], text("You entered wrong MAC address in\nAccess point table"));
    return std::nullopt;
}

Check AccessPointPage::refuseWdsBeside(bool fullClientBridge) const
{
    // There is no refusal unless both the bridge and the WDS box are on, and then only the WDS box
    // is blamed.
    if (!fullClientBridge || !checkBoxWDS->isChecked())
        return std::nullopt;
    return BadField{checkBoxWDS,
                    text("You can't select WDS and Full bridge client  \n(advanced wireless settings) together."),
                    false, false, -1};
}

void AccessPointPage::updateEnables()
{
    // Disabled fields keep their text, and the store methods still parse them.
    const bool associated = checkBoxAP1->isChecked();
    for (QLineEdit *mac : lineEditAP1)
        mac->setEnabled(associated);
    lineEditAPWDS->setEnabled(checkBoxWDS->isChecked());
}

void AccessPointPage::setMacValidator(QValidator *validator)
{
    // One validator serves every associated MAC field and the WDS field.
    for (QLineEdit *mac : lineEditAP1)
        mac->setValidator(validator);
    lineEditAPWDS->setValidator(validator);
}

void AccessPointPage::fitToolBox()
{
    editor::fitToolBox(toolBox5);
}
