/*
 * Builds the wireless page of the configuration editor as a tool box with two items: a basic one
 * (MAC address, preamble, chipset, network type, names, channel, roaming) and an advanced one
 * (rates, power, thresholds, antennas, WEP keys, authentication). The show methods copy fields of
 * a ConfigRecord into the widgets, and the store methods write them back. Each store method
 * returns an empty Check on success, or the result of refuse for the first bad field.
 * updateEnables turns widgets on and off from the chipset, the network type, the power chip boxes
 * and WEP, and returns the key length that storeAdvanced expects as keyLength. Clicks on the
 * controls that drive those rules emit rulesChanged, so the owner can run the rules again.
 */
#include "config/wirelesspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include "config/core/configfields.h"
#include "config/pagekit.h"

using namespace editor;

namespace
{
// The grey-on-white look of the MAC address and station name fields,
// which stays readable when the field is disabled.
QPalette fixedFieldPalette()
{
    // All three colour groups get the same colours, so a disabled field looks like an enabled one.
    QPalette pal;
    const QColor grey(212, 208, 200);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, grey);
        pal.setColor(group, QPalette::Button, grey);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    // This must come after the loop, which also set the Disabled text to black. Only disabled text
    // turns grey.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return pal;
}

// A group of radio buttons without a frame; with a title, the title stays.
QGroupBox *framelessRadioGroup(QWidget *parent, const QString &name, bool titled)
{
    // The style sheet selects the box by its object name, so it styles this box only and not any
    // group box nested inside it.
    QGroupBox *box = makeRadioGroup(parent, name);
    box->setFlat(true);
    const QString selector = QStringLiteral("QGroupBox#") + name;
    // A titled box keeps a 1.2em top margin so the title, drawn in the margin, has room. An
    // untitled box drops both margin and padding so its buttons sit at the top.
    box->setStyleSheet(titled ? selector + QStringLiteral(" { border: none; margin-top: 1.2em; } ") + selector +
                                    QStringLiteral("::title { subcontrol-origin: margin; left: 2px; }")
                              : selector + QStringLiteral(" { border: none; margin-top: 0px; padding-top: 0px; }"));
    return box;
}

// The margins are 11 on the left and right and 6 at the top and bottom, so the box contents line
// up with the page's other grids.
QGridLayout *groupGrid(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(11, 6, 11, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}
} // namespace

WirelessPage::WirelessPage(QWidget *parent) : QWidget(parent)
{
    // The two validators are built after both tool box items. The page owns them, and applyKeyForm
    // hands one of them to all four key fields at a time.
    setObjectName(QStringLiteral("TabPage_5"));
    toolBoxWL = new QToolBox(this);
    toolBoxWL->setObjectName(QStringLiteral("toolBoxWL"));
    pageLayout(this)->addWidget(toolBoxWL);

    buildBasic();
    buildAdvanced();
    // The basic item is shown first.
    toolBoxWL->setCurrentIndex(0);
    // The patterns only bound the character set and allow at most 26 characters. The real length
    // per key size and format comes from setMaxLength in applyKeyForm.
    hexKeys = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^([0-9]|[A-F]|[a-f]){0,26}$")), this);
    asciiKeys = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\S{0,26}$")), this);

    // The connections in this order: a chip box's click reaches the enable
    // rules before the other box is unticked.
    connect(comboBox1, qOverload<int>(&QComboBox::activated), this, &WirelessPage::rulesChanged);
    // Changing the network type changes which of channel and rate masks updateEnables enables, so
    // each type button reports it.
    for (QRadioButton *type : {radioButton5, radioButton6, radioButton6_1})
        connect(type, &QRadioButton::clicked, this, &WirelessPage::rulesChanged);
    connect(checkBoxAWT1, &QCheckBox::clicked, this, &WirelessPage::rulesChanged);
    connect(checkBoxAWT1, &QCheckBox::clicked, this, &WirelessPage::chip1Clicked);
    connect(checkBoxAWT2, &QCheckBox::clicked, this, &WirelessPage::rulesChanged);
    connect(checkBoxAWT2, &QCheckBox::clicked, this, &WirelessPage::chip2Clicked);
    connect(checkBox3, &QCheckBox::clicked, this, &WirelessPage::rulesChanged);
    // These are the key size and key format radios.
    for (QRadioButton *form : {radioButtonAW15, radioButtonAW16, radioButtonAW17, radioButtonAW18})
        connect(form, &QRadioButton::clicked, this, &WirelessPage::keyFormClicked);
}

void WirelessPage::buildBasic()
{
    QVBoxLayout *itemLayout = nullptr;
    // makeItem returns the item widget and hands back its vertical layout through the
    // out-parameter. Everything in this item is stacked into that layout from top to bottom.
    BW = makeItem(this, QStringLiteral("BW"), &itemLayout);

    ButtonGroup1 = makeRadioGroup(BW, QStringLiteral("ButtonGroup1"));
    lineEdit1 = makeMacField(ButtonGroup1, QStringLiteral("lineEdit1"));
    lineEdit1->setPalette(fixedFieldPalette());
    MACLabel = makeLabel(ButtonGroup1, QStringLiteral("MACLabel"));
    MACLabel->setBuddy(lineEdit1);
    radioButton2 = makeRadio(ButtonGroup1, QStringLiteral("radioButton2"), true);
    radioButton1 = makeRadio(ButtonGroup1, QStringLiteral("radioButton1"));
    QGridLayout *macGrid = groupGrid(ButtonGroup1);
    macGrid->addWidget(MACLabel, 0, 0);
    macGrid->addWidget(lineEdit1, 0, 1);
    // Column 2 takes the spare width, so the label and the MAC field keep their natural size.
    // radioButton2 spans columns 0–1 to sit under them, and radioButton1 sits in the stretching
    // column.
    macGrid->setColumnStretch(2, 1);
    macGrid->addWidget(radioButton2, 1, 0, 1, 2);
    macGrid->addWidget(radioButton1, 1, 2);
    itemLayout->addWidget(ButtonGroup1);

    ButtonGroup2 = makeRadioGroup(BW, QStringLiteral("ButtonGroup2"));
    radioButton3 = makeRadio(ButtonGroup2, QStringLiteral("radioButton3"), true);
    radioButton4 = makeRadio(ButtonGroup2, QStringLiteral("radioButton4"));
    // The preamble group is not added to itemLayout directly. It shares chipRow with the chipset
    // box at equal stretch.
    rowLayout(ButtonGroup2, {radioButton3, radioButton4});

    groupBox1 = makeGroupBox(BW, QStringLiteral("groupBox1"));
    comboBox1 = new QComboBox(groupBox1);
    comboBox1->setObjectName(QStringLiteral("comboBox1"));
    comboBox1->setMaxVisibleItems(15);
    // languageChange fills three chipset items, well under the 100 allowed here.
    comboBox1->setMaxCount(100);
    rowLayout(groupBox1, {comboBox1});
    auto *chipRow = new QHBoxLayout();
    chipRow->setSpacing(6);
    chipRow->addWidget(ButtonGroup2, 1);
    chipRow->addWidget(groupBox1, 1);
    itemLayout->addLayout(chipRow);

    buttonGroup4 = makeRadioGroup(BW, QStringLiteral("buttonGroup4"));
    radioButton5 = makeRadio(buttonGroup4, QStringLiteral("radioButton5"));
    radioButton6 = makeRadio(buttonGroup4, QStringLiteral("radioButton6"), true);
    radioButton6_1 = makeRadio(buttonGroup4, QStringLiteral("radioButton6_1"));
    rowLayout(buttonGroup4, {radioButton5, radioButton6, radioButton6_1});
    itemLayout->addWidget(buttonGroup4);

    spinBox1 = makeSpinBox(BW, QStringLiteral("spinBox1"), 1, 13, 1);
    spinBox1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The channel starts disabled. updateEnables enables it only for Ad-Hoc or Access point.
    spinBox1->setEnabled(false);
    textLabel3 = makeLabel(BW, QStringLiteral("textLabel3"));
    textLabel4 = makeLabel(BW, QStringLiteral("textLabel4"));
    textLabel2 = makeLabel(BW, QStringLiteral("textLabel2"));
    lineEdit3 = makeLineEdit(BW, QStringLiteral("lineEdit3"));
    lineEdit3->setMaxLength(32);
    // The ESSID field starts from its own palette and changes only the base colour. The station
    // name field gets the fixed grey look instead.
    QPalette white = lineEdit3->palette();
    white.setColor(QPalette::Base, Qt::white);
    lineEdit3->setPalette(white);
    lineEdit2 = makeLineEdit(BW, QStringLiteral("lineEdit2"));
    lineEdit2->setMaxLength(32);
    lineEdit2->setPalette(fixedFieldPalette());
    // The buddies make the & mnemonics set in languageChange move focus to the station name, ESSID
    // and channel fields.
    textLabel3->setBuddy(lineEdit2);
    textLabel4->setBuddy(lineEdit3);
    textLabel2->setBuddy(spinBox1);
    auto *names = new QGridLayout();
    names->setContentsMargins(11, 0, 11, 0);
    names->setHorizontalSpacing(6);
    names->setVerticalSpacing(4);
    names->addWidget(textLabel3, 0, 0);
    names->addWidget(textLabel4, 1, 0);
    names->addWidget(textLabel2, 2, 0);
    // The name fields span columns 1–2 while the channel box sits only in column 1. With column 2
    // stretching, the names grow and the spin box stays narrow.
    names->addWidget(lineEdit2, 0, 1, 1, 2);
    names->addWidget(lineEdit3, 1, 1, 1, 2);
    names->addWidget(spinBox1, 2, 1);
    names->setColumnStretch(2, 1);
    itemLayout->addLayout(names);

    buttonGroupRoaming = makeRadioGroup(BW, QStringLiteral("buttonGroupRoaming"));
    radioButtonRoaA = makeRadio(buttonGroupRoaming, QStringLiteral("radioButtonRoaA"), true);
    radioButtonRoaF = makeRadio(buttonGroupRoaming, QStringLiteral("radioButtonRoaF"));
    rowLayout(buttonGroupRoaming, {radioButtonRoaA, radioButtonRoaF});
    itemLayout->addWidget(buttonGroupRoaming);
    // The stretch keeps the groups packed at the top of the item.
    itemLayout->addStretch();
    toolBoxWL->addItem(BW, QStringLiteral("Basic Wireless"));
}

void WirelessPage::buildAdvanced()
{
    QVBoxLayout *itemLayout = nullptr;
    AW = makeItem(this, QStringLiteral("AW"), &itemLayout);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Rates, power, thresholds and bridge go into one grid, and the security widgets are stacked
    // below it.
    buildRates(grid);
    itemLayout->addLayout(grid);
    buildSecurity(itemLayout);
    itemLayout->addStretch();
    toolBoxWL->addItem(AW, QStringLiteral("Advanced Wireless"));
}

void WirelessPage::buildRates(QGridLayout *grid)
{
    // Widgets are created in a different order than they appear. Placement comes only from the
    // grid coordinates: row 0 has TX rate and TX power, row 1 basic rates and AP density, row 2
    // supported rates, row 3 thresholds, and the bridge box spans rows 2–3 of column 1.
    buttonGroup5 = makeRadioGroup(AW, QStringLiteral("buttonGroup5"));
    for (int n = 1; n <= 5; ++n)
        RBTX[n - 1] = makeRadio(buttonGroup5, QStringLiteral("RBTX%1").arg(n), n == 5);
    // RBTX[0] to RBTX[4] are in the order of the texts "1", "2", "5.5", "11", "Auto" set in
    // languageChange.
    rowLayout(buttonGroup5, {RBTX[0], RBTX[1], RBTX[2], RBTX[3], RBTX[4]});
    grid->addWidget(buttonGroup5, 0, 0);

    ButtonGroup6 = makeRadioGroup(AW, QStringLiteral("ButtonGroup6"));
    radioButton12 = makeRadio(ButtonGroup6, QStringLiteral("radioButton12"));
    radioButton13 = makeRadio(ButtonGroup6, QStringLiteral("radioButton13"), true);
    radioButton14 = makeRadio(ButtonGroup6, QStringLiteral("radioButton14"));
    rowLayout(ButtonGroup6, {radioButton12, radioButton13, radioButton14});
    grid->addWidget(ButtonGroup6, 1, 1);

    checkBoxFC = makeCheckBox(AW, QStringLiteral("checkBoxFC"));
    auto *bridge = new QVBoxLayout();
    bridge->setContentsMargins(11, 0, 0, 0);
    bridge->addStretch();
    bridge->addWidget(checkBoxFC);
    bridge->addStretch();
    // The stretches above and below centre the bridge box vertically across its two rows.
    grid->addLayout(bridge, 2, 1, 2, 1);

    // Rate check boxes share a frame only: each rate is switched on its own.
    buttonGroup5_3 = makeGroupBox(AW, QStringLiteral("buttonGroup5_3"));
    for (int n = 1; n <= 4; ++n)
        checkBoxSR[n - 1] = makeCheckBox(buttonGroup5_3, QStringLiteral("checkBoxSR%1").arg(n));
    rowLayout(buttonGroup5_3, {checkBoxSR[0], checkBoxSR[1], checkBoxSR[2], checkBoxSR[3]});
    grid->addWidget(buttonGroup5_3, 2, 0);

    groupBox3 = makeGroupBox(AW, QStringLiteral("groupBox3"));
    textLabelRTS = makeLabel(groupBox3, QStringLiteral("textLabelRTS"));
    spinBox3 = makeSpinBox(groupBox3, QStringLiteral("spinBox3"), 0, 3000, 2347);
    textLabelFrag = makeLabel(groupBox3, QStringLiteral("textLabelFrag"));
    spinBox4 = makeSpinBox(groupBox3, QStringLiteral("spinBox4"), 256, 2346, 2346);
    QHBoxLayout *threshold = rowLayout(groupBox3, {textLabelRTS, spinBox3});
    threshold->setSpacing(6);
    threshold->addSpacing(12);
    threshold->addWidget(textLabelFrag);
    threshold->addWidget(spinBox4);
    threshold->addStretch();
    grid->addWidget(groupBox3, 3, 0);

    buttonGroup5_2 = makeGroupBox(AW, QStringLiteral("buttonGroup5_2"));
    for (int n = 1; n <= 4; ++n)
        checkBoxBR[n - 1] = makeCheckBox(buttonGroup5_2, QStringLiteral("checkBoxBR%1").arg(n));
    rowLayout(buttonGroup5_2, {checkBoxBR[0], checkBoxBR[1], checkBoxBR[2], checkBoxBR[3]});
    grid->addWidget(buttonGroup5_2, 1, 0);

    buttonGroup6 = makeGroupBox(AW, QStringLiteral("buttonGroup6"));
    checkBoxAWT1 = makeCheckBox(buttonGroup6, QStringLiteral("checkBoxAWT1"));
    checkBoxAWT2 = makeCheckBox(buttonGroup6, QStringLiteral("checkBoxAWT2"));
    spinBox2 = makeSpinBox(buttonGroup6, QStringLiteral("spinBox2"), -43, 20);
    textLabel1 = makeLabel(buttonGroup6, QStringLiteral("textLabel1"));
    QHBoxLayout *power = rowLayout(buttonGroup6, {checkBoxAWT1, checkBoxAWT2, spinBox2});
    // Index 3 places the "dB" label right after the spin box, ahead of anything rowLayout put
    // after the three widgets.
    power->insertWidget(3, textLabel1);
    power->setSpacing(6);
    grid->addWidget(buttonGroup6, 0, 1);
}

void WirelessPage::buildSecurity(QVBoxLayout *itemLayout)
{
    // The receive and transmit groups are frameless with titles, so the outer antenna box draws
    // the only frame.
    groupBox2 = makeGroupBox(AW, QStringLiteral("groupBox2"));
    buttonGroup11_2 = framelessRadioGroup(groupBox2, QStringLiteral("buttonGroup11_2"), true);
    radioButtonAW9 = makeRadio(buttonGroup11_2, QStringLiteral("radioButtonAW9"));
    radioButtonAW10 = makeRadio(buttonGroup11_2, QStringLiteral("radioButtonAW10"));
    radioButtonAW11 = makeRadio(buttonGroup11_2, QStringLiteral("radioButtonAW11"), true);
    rowLayout(buttonGroup11_2, {radioButtonAW9, radioButtonAW10, radioButtonAW11});
    buttonGroup7 = framelessRadioGroup(groupBox2, QStringLiteral("buttonGroup7"), true);
    radioButtonAW12 = makeRadio(buttonGroup7, QStringLiteral("radioButtonAW12"));
    radioButtonAW13 = makeRadio(buttonGroup7, QStringLiteral("radioButtonAW13"));
    radioButtonAW14 = makeRadio(buttonGroup7, QStringLiteral("radioButtonAW14"), true);
    rowLayout(buttonGroup7, {radioButtonAW12, radioButtonAW13, radioButtonAW14});
    QHBoxLayout *antennas = rowLayout(groupBox2, {buttonGroup11_2, buttonGroup7});
    antennas->setContentsMargins(6, 0, 6, 4);
    itemLayout->addWidget(groupBox2);

    textLabel3_2 = makeLabel(AW, QStringLiteral("textLabel3_2"));
    checkBox4 = makeCheckBox(AW, QStringLiteral("checkBox4"));
    auto *robustness = new QHBoxLayout();
    robustness->setContentsMargins(11, 0, 11, 0);
    robustness->setSpacing(6);
    robustness->addWidget(textLabel3_2);
    robustness->addWidget(checkBox4);
    robustness->addStretch();
    itemLayout->addLayout(robustness);

    buttonGroup9 = makeGroupBox(AW, QStringLiteral("buttonGroup9"));
    checkBox3 = makeCheckBox(buttonGroup9, QStringLiteral("checkBox3"));
    // The size and format groups have no frame and no title. They appear as plain button pairs
    // next to the WEP enable box.
    buttonGroup11 = framelessRadioGroup(buttonGroup9, QStringLiteral("buttonGroup11"), false);
    radioButtonAW15 = makeRadio(buttonGroup11, QStringLiteral("radioButtonAW15"));
    radioButtonAW16 = makeRadio(buttonGroup11, QStringLiteral("radioButtonAW16"), true);
    // They start disabled, which is what updateEnables sets while WEP is off.
    radioButtonAW15->setEnabled(false);
    radioButtonAW16->setEnabled(false);
    rowLayout(buttonGroup11, {radioButtonAW15, radioButtonAW16})->setContentsMargins(0, 0, 0, 0);
    buttonGroup10 = framelessRadioGroup(buttonGroup9, QStringLiteral("buttonGroup10"), false);
    radioButtonAW17 = makeRadio(buttonGroup10, QStringLiteral("radioButtonAW17"), true);
    radioButtonAW18 = makeRadio(buttonGroup10, QStringLiteral("radioButtonAW18"));
    radioButtonAW17->setEnabled(false);
    radioButtonAW18->setEnabled(false);
    rowLayout(buttonGroup10, {radioButtonAW17, radioButtonAW18})->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *wep = rowLayout(buttonGroup9, {checkBox3, buttonGroup11, buttonGroup10});
    wep->setSpacing(24);

    itemLayout->addWidget(buttonGroup9);

    textLabel5 = makeLabel(AW, QStringLiteral("textLabel5"));
    spinBox5 = makeSpinBox(AW, QStringLiteral("spinBox5"), 1, 4, 1);
    textLabel5->setBuddy(spinBox5);
    textLabel6 = makeLabel(AW, QStringLiteral("textLabel6"));
    textLabel7 = makeLabel(AW, QStringLiteral("textLabel7"));
    lineEditK[0] = makeLineEdit(AW, QStringLiteral("lineEditK1"));
    lineEditK[1] = makeLineEdit(AW, QStringLiteral("lineEditK2"));
    textLabel8 = makeLabel(AW, QStringLiteral("textLabel8"));
    textLabel2_2 = makeLabel(AW, QStringLiteral("textLabel2_2"));
    lineEditK[2] = makeLineEdit(AW, QStringLiteral("lineEditK3"));
    lineEditK[3] = makeLineEdit(AW, QStringLiteral("lineEditK4"));
    for (QLineEdit *key : lineEditK)
        key->setEchoMode(QLineEdit::Password);
    auto *keys = new QGridLayout();
    keys->setContentsMargins(11, 0, 11, 0);
    keys->setHorizontalSpacing(6);
    keys->setVerticalSpacing(4);
    keys->addWidget(textLabel5, 0, 0);
    keys->addWidget(spinBox5, 0, 1);
    // Column 2 is a fixed 12-pixel gap after the key number. Keys 1–2 fill column 4 and keys 3–4
    // fill column 6, and both columns stretch.
    keys->setColumnMinimumWidth(2, 12);
    keys->addWidget(textLabel6, 0, 3);
    keys->addWidget(textLabel7, 1, 3);
    keys->addWidget(lineEditK[0], 0, 4);
    keys->addWidget(lineEditK[1], 1, 4);
    keys->addWidget(textLabel8, 0, 5);
    keys->addWidget(textLabel2_2, 1, 5);
    keys->addWidget(lineEditK[2], 0, 6);
    keys->addWidget(lineEditK[3], 1, 6);
    keys->setColumnStretch(4, 1);
    keys->setColumnStretch(6, 1);
    itemLayout->addLayout(keys);

    checkBoxAW3 = makeCheckBox(AW, QStringLiteral("checkBoxAW3"));
    buttonGroup19 = makeRadioGroup(AW, QStringLiteral("buttonGroup19"));
    radioButtonAW19 = makeRadio(buttonGroup19, QStringLiteral("radioButtonAW19"), true);
    radioButtonAW20 = makeRadio(buttonGroup19, QStringLiteral("radioButtonAW20"));
    radioButtonAW21 = makeRadio(buttonGroup19, QStringLiteral("radioButtonAW21"));
    rowLayout(buttonGroup19, {radioButtonAW19, radioButtonAW20, radioButtonAW21});
    auto *deny = new QHBoxLayout();
    deny->setContentsMargins(11, 0, 0, 0);
    deny->setSpacing(12);
    deny->addWidget(checkBoxAW3);
    deny->addWidget(buttonGroup19, 1);
    itemLayout->addLayout(deny);
}

void WirelessPage::languageChange()
{
    // Every visible text goes through text(), so calling this again after a language switch
    // retranslates the page.
    ButtonGroup1->setTitle(text("Device's MAC address"));
    lineEdit1->setToolTip(text("Device's MAC address"));
    MACLabel->setText(text("&MAC address:"));
    radioButton2->setText(text("From &WLAN card"));
    radioButton1->setText(text("&User defined"));
    ButtonGroup2->setTitle(text("Preamble (INTERSIL only)"));
    radioButton3->setText(text("E&xc. long"));
    radioButton4->setText(text("S&hort"));
    groupBox1->setTitle(text("Chipset"));
    // A repeated call retranslates the items but keeps the chosen chipset.
    const bool firstFill = comboBox1->count() == 0;
    setComboItems(comboBox1, {text("HERMES II"), text("HERMES"), text("PRISM")});
    if (firstFill)
        comboBox1->setCurrentIndex(2);
    buttonGroup4->setTitle(text("Network type"));
    radioButton5->setText(text("&Ad-Hoc"));
    radioButton6->setText(text("Inf&ra"));
    radioButton6_1->setText(text("Access po&int"));
    textLabel3->setText(text("&Station name:"));
    textLabel4->setText(text("&ESSID:"));
    textLabel2->setText(text("&Channel:"));
    buttonGroupRoaming->setTitle(text("Roaming (Intersil only)"));
    radioButtonRoaA->setText(text("Automatic"));
    radioButtonRoaF->setText(text("Fixed"));

    buttonGroup5->setTitle(text("TX rate - Mb/s"));
    // The same list labels the five TX rate radios and the first four entries label the rate check
    // boxes. So bit n of a rate mask is the rate rates[n], e.g. bit 2 is 5.5 Mb/s.
    const char *const rates[5] = {"1", "2", "5.5", "11", "Auto"};
    for (int n = 0; n < 5; ++n)
        RBTX[n]->setText(text(rates[n]));
    ButtonGroup6->setTitle(text("&AP density"));
    radioButton12->setText(text("Low"));
    radioButton13->setText(text("Medium"));
    radioButton14->setText(text("High"));
    checkBoxFC->setText(text("Allow full client bridge"));
    buttonGroup5_3->setTitle(text("Supported rates - Mb/s"));
    buttonGroup5_2->setTitle(text("Basic rates - Mb/s"));
    for (int n = 0; n < 4; ++n) {
        checkBoxSR[n]->setText(text(rates[n]));
        checkBoxBR[n]->setText(text(rates[n]));
    }
    // The "1" of the basic rates answers to the End key rather than to Alt+1.
    checkBoxBR[0]->setShortcut(QKeySequence(Qt::Key_End));
    groupBox3->setTitle(text("Threshold"));
    textLabelRTS->setText(text("RTS:"));
    textLabelFrag->setText(text("Fragment:"));
    buttonGroup6->setTitle(text("TX Power (XI325/300)"));
    checkBoxAWT1->setText(text("XI325"));
    checkBoxAWT2->setText(text("XI300"));
    spinBox2->setToolTip(text("value from -23 to 10"));
    textLabel1->setText(text("dB"));

    groupBox2->setTitle(text("Antena selection"));
    buttonGroup11_2->setTitle(text("Receive:"));
    buttonGroup7->setTitle(text("Transmit:"));
    // The receive and transmit groups use the same three labels.
    for (QRadioButton *left : {radioButtonAW9, radioButtonAW12})
        left->setText(text("Left"));
    for (QRadioButton *right : {radioButtonAW10, radioButtonAW13})
        right->setText(text("Right"));
    for (QRadioButton *diversity : {radioButtonAW11, radioButtonAW14})
        diversity->setText(text("Diversity"));
    textLabel3_2->setText(text("Robustness (HERMES):"));
    checkBox4->setText(text("Enabled"));
    checkBox4->setToolTip(text("Enable or disable robustness (for Hermes chipset only)"));
    buttonGroup9->setTitle(text("WEP"));
    checkBox3->setText(text("Enabled"));
    checkBox3->setToolTip(text("Enable or disable WEP "));
    radioButtonAW15->setText(text("128 bit"));
    radioButtonAW16->setText(text("64 bit"));
    radioButtonAW17->setText(text("Hex"));
    radioButtonAW18->setText(text("ASCII"));
    textLabel5->setText(text("Key:"));
    spinBox5->setToolTip(text("Select key number"));
    textLabel6->setText(text("Key 1:"));
    textLabel7->setText(text("Key 2:"));
    textLabel8->setText(text("Key 3:"));
    textLabel2_2->setText(text("Key 4:"));
    lineEditK[0]->setToolTip(text("First key, max. length 13 Bytes"));
    lineEditK[1]->setToolTip(text("Second key, max. length 13 Bytes"));
    lineEditK[2]->setToolTip(text("Third key, max. length 13 Bytes"));
    lineEditK[3]->setToolTip(text("Fourth key, max. length 13 Bytes"));
    checkBoxAW3->setText(text("Deny unencrypted data"));
    buttonGroup19->setTitle(text("Authentication"));
    radioButtonAW19->setText(text("Open"));
    radioButtonAW20->setText(text("Shared key"));
    radioButtonAW21->setText(text("Both"));
}

void WirelessPage::showBasic(const ConfigRecord &r)
{
    lineEdit1->setText(macText(r.wlanMac));
    setButtonChecked(radioButton2, r.wlanMacUserDefined == 0);
    setButtonChecked(radioButton1, r.wlanMacUserDefined == 1);
    setButtonChecked(radioButton3, r.preambleShort == 0);
    setButtonChecked(radioButton4, r.preambleShort == 1);
    setButtonChecked(radioButton5, r.networkType == 0);
    setButtonChecked(radioButton6, r.networkType == 1);
    setButtonChecked(radioButton6_1, r.networkType == 2);
    // A chipset code past the list keeps the current choice. With three items, a code of 3 is
    // ignored.
    if (r.chipset < comboBox1->count())
        comboBox1->setCurrentIndex(r.chipset);
    lineEdit3->setText(nameText(r.essid));
    lineEdit2->setText(nameText(r.stationName));
    // The channel is shown even when the field is disabled, so it is kept while the network type
    // makes it unused.
    spinBox1->setValue(r.channel);
    setButtonChecked(radioButtonRoaA, r.roamingFixed == 0);
    setButtonChecked(radioButtonRoaF, r.roamingFixed == 1);
}

void WirelessPage::showAdvanced(const ConfigRecord &r)
{
    for (int n = 1; n <= 5; ++n)
        setButtonChecked(RBTX[n - 1], r.txRate == n);
    for (int n = 0; n < 4; ++n) {
        // Bit n ticks box n. For example, basicRates 5 (bits 0 and 2) ticks "1" and "5.5".
        checkBoxBR[n]->setChecked((r.basicRates >> n) & 1);
        checkBoxSR[n]->setChecked((r.supportedRates >> n) & 1);
    }
    spinBox2->setValue(r.txPower);
    // Any other chip value leaves both boxes as they are.
    if (r.txPowerChip <= 2) {
        // A value of 0 clears both boxes, 1 ticks only XI325 and 2 ticks only XI300.
        checkBoxAWT1->setChecked(r.txPowerChip == 1);
        checkBoxAWT2->setChecked(r.txPowerChip == 2);
    }
    setButtonChecked(radioButtonAW9, r.rxAntenna == 1);
    setButtonChecked(radioButtonAW10, r.rxAntenna == 2);
    setButtonChecked(radioButtonAW11, r.rxAntenna == 3);
    setButtonChecked(radioButtonAW12, r.txAntenna == 1);
    setButtonChecked(radioButtonAW13, r.txAntenna == 2);
    setButtonChecked(radioButtonAW14, r.txAntenna == 3);
    spinBox3->setValue(r.rtsThreshold);
    spinBox4->setValue(r.fragmentThreshold);
    setButtonChecked(radioButton12, r.apDensity == 1);
    setButtonChecked(radioButton13, r.apDensity == 2);
    setButtonChecked(radioButton14, r.apDensity == 3);
    checkBoxFC->setChecked(r.fullClientBridge == 1);
    // 1 shows "128 bit", every other value "64 bit".
    setButtonChecked(radioButtonAW15, r.wep128 != 0);
    setButtonChecked(radioButtonAW16, r.wep128 != 1);
    // WEP is ticked only for a value of exactly 1.
    checkBox3->setChecked(r.wepEnable == 1);
    spinBox5->setValue(r.wepKeyIndex);
    // Keys are always shown in hexadecimal.
    setButtonChecked(radioButtonAW17, true);
}

// The key text width follows the size radio on screen, so showAdvanced must run first to set it
// from the record.
void WirelessPage::showKeys(const ConfigRecord &r)
{
    const bool wide = radioButtonAW15->isChecked();
    for (int k = 0; k < configimage::KeyCount; ++k)
        lineEditK[k]->setText(keyText(r.wepKeys[k], wide));
}

void WirelessPage::showAuthentication(const ConfigRecord &r)
{
    checkBox4->setChecked(r.robustness == 1);
    setButtonChecked(radioButtonAW19, r.authentication == 0);
    setButtonChecked(radioButtonAW20, r.authentication == 1);
    setButtonChecked(radioButtonAW21, r.authentication == 2);
    checkBoxAW3->setChecked(r.denyUnencrypted == 1);
}

// A 128-bit key takes 26 hex digits or 13 ASCII characters, and a 64-bit key takes 10 or 5, two
// hex digits per byte. With neither format radio checked, the fields keep their limits and the
// method returns 0.
int WirelessPage::applyKeyForm()
{
    const bool wide = radioButtonAW15->isChecked();
    int length = 0;
    QValidator *validator = nullptr;
    if (radioButtonAW17->isChecked()) {
        length = wide ? 26 : 10;
        validator = hexKeys;
    } else if (radioButtonAW18->isChecked()) {
        length = wide ? 13 : 5;
        validator = asciiKeys;
    } else {
        return 0;
    }
    // All four key fields always share one limit and one validator.
    for (QLineEdit *key : lineEditK) {
        key->setMaxLength(length);
        key->setValidator(validator);
    }
    return length;
}

// Fields are written into r as they are read. A refusal returns with the fields before it already
// changed in r.
Check WirelessPage::storeBasic(ConfigRecord &r) const
{
    if (!macFromText(lineEdit1->text(), r.wlanMac))
        return refuse(lineEdit1, text("You entered wrong MAC address in\nBasic wireless table."));
    // 0 means the MAC comes from the card and 1 means it is user defined, as showBasic reads it.
    r.wlanMacUserDefined = radioButton2->isChecked() ? 0 : 1;
    r.preambleShort = radioButton3->isChecked() ? 0 : 1;
    r.chipset = static_cast<std::uint8_t>(comboBox1->currentIndex());
    // The codes match showBasic: Ad-Hoc is 0, Infra 1 and Access point 2.
    r.networkType = radioCode(r.networkType, {{radioButton5, 0}, {radioButton6, 1}, {radioButton6_1, 2}});

    const QString station = lineEdit2->text();
    // The length is written before the empty check. The field's limit of 32 keeps the length
    // within a byte.
    r.stationNameLength = static_cast<std::uint8_t>(station.size());
    if (station.isEmpty())
        return refuse(lineEdit2, text("Station name can't be NULL."), false);
    if (Check bad = refuseNonLatin1(lineEdit2, text("Station name")))
        return bad;
    r.stationName = latin1Bytes<configimage::NameSize>(station);

    const QString essid = lineEdit3->text();
    // An "ANY" ESSID is stored with length 0, which is allowed only in Infra mode (networkType 1).
    // For example, "ANY" with Ad-Hoc selected is refused.
    r.essidLength = static_cast<std::uint8_t>(isAnyEssid(essid) ? 0 : essid.size());
    if (r.essidLength == 0 && r.networkType != 1)
        return refuse(lineEdit3, text("ESSID name can't be \"ANY\" in\nAd-Hoc or Access Point mode."), false);
    if (Check bad = refuseNonLatin1(lineEdit3, text("ESSID name")))
        return bad;
    // The ESSID bytes are written from the text even when the length is 0.
    r.essid = latin1Bytes<configimage::NameSize>(essid);
    r.channel = static_cast<std::uint8_t>(spinBox1->value());
    r.roamingFixed = radioCode(r.roamingFixed, {{radioButtonRoaA, 0}, {radioButtonRoaF, 1}});
    return std::nullopt;
}

Check WirelessPage::storeAdvanced(ConfigRecord &r, int keyLength) const
{
    // The codes 1 to 5 follow RBTX[0] to RBTX[4], matching showAdvanced.
    r.txRate = radioCode(r.txRate, {{RBTX[0], 1}, {RBTX[1], 2}, {RBTX[2], 3}, {RBTX[3], 4}, {RBTX[4], 5}});
    // The masks are rebuilt from zero, so boxes ticked earlier do not linger. Ticking "1" and "11"
    // gives 1 | 8 = 9.
    r.basicRates = 0;
    r.supportedRates = 0;
    for (int n = 0; n < 4; ++n) {
        r.basicRates |= static_cast<std::uint8_t>(flag(checkBoxBR[n]) << n);
        r.supportedRates |= static_cast<std::uint8_t>(flag(checkBoxSR[n]) << n);
    }
    // If both boxes were ticked, XI300 (2) would win because it is tested last. uncheckOtherChip
    // normally keeps only one ticked.
    r.txPowerChip = 0;
    if (checkBoxAWT1->isChecked())
        r.txPowerChip = 1;
    if (checkBoxAWT2->isChecked())
        r.txPowerChip = 2;
    r.txPower = static_cast<std::int8_t>(spinBox2->value());
    r.rtsThreshold = static_cast<std::uint16_t>(spinBox3->value());
    r.fragmentThreshold = static_cast<std::uint16_t>(spinBox4->value());
    r.apDensity = radioCode(r.apDensity, {{radioButton12, 1}, {radioButton13, 2}, {radioButton14, 3}});
    r.rxAntenna = radioCode(r.rxAntenna, {{radioButtonAW9, 1}, {radioButtonAW10, 2}, {radioButtonAW11, 3}});
    r.txAntenna = radioCode(r.txAntenna, {{radioButtonAW12, 1}, {radioButtonAW13, 2}, {radioButtonAW14, 3}});
    r.wepEnable = flag(checkBox3);
    // wep128 is 1 only while "128 bit" is checked.
    r.wep128 = flag(radioButtonAW15);
    // Any state other than Hex checked, including neither format checked, stores the ASCII code 1.
    r.keyFormatAscii = radioButtonAW17->isChecked() ? 0 : 1;
    r.robustness = flag(checkBox4);
    r.wepKeyIndex = static_cast<std::uint8_t>(spinBox5->value());
    for (int k = 0; k < configimage::KeyCount; ++k) {
        const QString key = lineEditK[k]->text();
        // A wrong length only matters while WEP is on.
        if (r.wepEnable == 1 && !key.isEmpty() && key.size() != keyLength)
            return refuse(lineEditK[k], text("Key must have length exactly %1 charecters.").arg(keyLength));
        // Like the length, the characters only matter while WEP is on: the
        // keys cannot be edited with it off.
        if (r.wepEnable == 1 && r.keyFormatAscii == 1)
            if (Check bad = refuseNonLatin1(lineEditK[k], text("Key %1").arg(k + 1)))
                return bad;
        // Hex keys are stored through keyFromHex and ASCII keys as Latin-1 bytes padded or cut to
        // KeySize.
        r.wepKeys[k] = r.keyFormatAscii ? latin1Bytes<configimage::KeySize>(key) : keyFromHex(key);
    }
    // The codes are Open 0, Shared key 1 and Both 2, as showAuthentication reads them.
    r.authentication = radioCode(r.authentication, {{radioButtonAW19, 0}, {radioButtonAW20, 1}, {radioButtonAW21, 2}});
    r.denyUnencrypted = flag(checkBoxAW3);
    return std::nullopt;
}

bool WirelessPage::fullClientBridge() const
{
    return checkBoxFC->isChecked();
}

void WirelessPage::storeFullClientBridge(ConfigRecord &r) const
{
    r.fullClientBridge = flag(checkBoxFC);
}

bool WirelessPage::accessPointMode() const
{
    return radioButton6_1->isChecked();
}

int WirelessPage::updateEnables()
{
    const bool accessPoint = accessPointMode();
    const bool prism = comboBox1->currentIndex() == 2;
    // The channel is editable only in Ad-Hoc or Access point mode. In Infra mode it is greyed out.
    spinBox1->setEnabled(radioButton5->isChecked() || accessPoint);
    // The power value is editable only while one of the chip boxes is ticked.
    spinBox2->setEnabled(checkBoxAWT1->isChecked() || checkBoxAWT2->isChecked());

    const bool wep = checkBox3->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(radioButtonAW15), static_cast<QWidget *>(radioButtonAW16),
                       static_cast<QWidget *>(radioButtonAW17), static_cast<QWidget *>(radioButtonAW18)})
        w->setEnabled(wep);
    for (QLineEdit *key : lineEditK)
        key->setEnabled(wep);
    // With WEP off the keys keep the limit and validator they last had.
    const int keyLength = wep ? applyKeyForm() : 0;

    // These are enabled only for PRISM, index 2. Choosing HERMES (index 1) greys out preamble, TX
    // power, roaming, antennas and the fragment threshold.
    for (QWidget *w : {static_cast<QWidget *>(ButtonGroup2), static_cast<QWidget *>(buttonGroup6),
                       static_cast<QWidget *>(buttonGroupRoaming), static_cast<QWidget *>(groupBox2),
                       static_cast<QWidget *>(spinBox4)})
        w->setEnabled(prism);
    // The rate masks are editable only on a PRISM chipset in Access point mode.
    buttonGroup5_2->setEnabled(accessPoint && prism);
    buttonGroup5_3->setEnabled(accessPoint && prism);
    return keyLength;
}

void WirelessPage::clearKeys()
{
    // The fields are cleared without touching their limits or validators.
    for (QLineEdit *key : lineEditK)
        key->clear();
}

void WirelessPage::uncheckOtherChip(int chip)
{
    // A chip of 1 means XI325. Any other value is taken as XI300.
    QCheckBox *chosen = chip == 1 ? checkBoxAWT1 : checkBoxAWT2;
    QCheckBox *other = chip == 1 ? checkBoxAWT2 : checkBoxAWT1;
    // The other box is unticked only when the clicked one ends up ticked, so unticking a box
    // leaves both clear.
    if (chosen->isChecked())
        other->setChecked(false);
}

void WirelessPage::chooseHexKeys()
{
    // Only the radio changes. The key limits follow once applyKeyForm runs again through
    // updateEnables.
    setButtonChecked(radioButtonAW17, true);
}

void WirelessPage::setMacValidator(QValidator *validator)
{
    // The caller keeps ownership of the validator, since QLineEdit does not take it over.
    lineEdit1->setValidator(validator);
}

void WirelessPage::fitToolBox()
{
    // The name is qualified so the call goes to the free helper in editor and not back into this
    // member.
    editor::fitToolBox(toolBoxWL);
}
