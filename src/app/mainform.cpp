// The main window's form: its widgets, layouts, tab order, connections and texts.
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/mainwindow.h"
#include "images/imagecollection.h"
#include "widgetkit/buttons.h"
#include "widgetkit/fieldwidth.h"

namespace
{
// The device table shows what the devices sent; nothing typed may change
// it. Typing does not move the selection either: a password typed into the
// window by mistake would otherwise make another row the current device.
class DeviceTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // Left empty, so a typed letter matches no row: the current cell stays put and neither
    // currentCellChanged nor actualize fires.
    void keyboardSearch(const QString &) override {}
};
} // namespace

// Makes every widget as a child of the window and keeps it in a member. languageChange writes into
// these members, so it can only run after this method has made them.
void MainWindow::buildForm()
{
    setWindowIcon(QIcon(images::pixmap(QStringLiteral("Tarv.png"))));
    // The window itself can take keyboard focus by Tab, by click or by the wheel.
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(730, 456);
    // A dialog by kind, but the program's main window: it can be minimised.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);

    // Passing this installs the layout on the window. The left and right columns are added into it
    // as they are finished.
    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("MainWindowLayout"));
    mainLayout->setContentsMargins(11, 11, 11, 11);
    mainLayout->setSpacing(6);

    // Left column: the device table and the direct-address row.
    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("layout326"));
    left->setSpacing(6);
    // Five columns, one for each header label that languageChange sets. The table starts with
    // twenty empty rows.
    MainTable = new DeviceTable(20, 5, this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    // No cell editor ever opens, whether by double-click, by key or by selection.
    MainTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainTable->setMinimumSize(500, 350);
    MainTable->setMaximumSize(32767, 1024);
    MainTable->setShowGrid(false);
    MainTable->setWordWrap(false);
    // With whole rows and a single selection, the current row always stands for exactly one
    // device.
    MainTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainTable->setSelectionMode(QAbstractItemView::SingleSelection);
    MainTable->horizontalHeader()->setSectionsMovable(false);
    MainTable->verticalHeader()->setSectionsMovable(false);
    MainTable->setSortingEnabled(false);
    MainTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a mouse click gives the table keyboard focus.
    MainTable->setFocusPolicy(Qt::ClickFocus);
    left->addWidget(MainTable);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("layout325"));
    row->setSpacing(6);
    pushButtonMW21 = widgetkit::makeButton(this, QStringLiteral("pushButtonMW21"), "connect.png");
    pushButtonMW21->setFixedSize(56, 56);
    pushButtonMW21->setIconSize(QSize(48, 48));
    row->addWidget(pushButtonMW21);

    auto *addrCol = new QVBoxLayout;
    addrCol->setSpacing(6);
    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    lineEditMW1 = new QLineEdit(this);
    lineEditMW1->setObjectName(QStringLiteral("lineEditMW1"));
    // Each of the four groups takes up to three digits, and unfilled places show as spaces. The
    // dots stay fixed, so typing only fills the digit places.
    lineEditMW1->setInputMask(QStringLiteral("000.000.000.000; "));
    // Wide enough for every address of 15 characters, in the field's own font.
    lineEditMW1->setFixedWidth(widgetkit::addressFieldWidth(lineEditMW1, 100));
    addrCol->addWidget(textLabel1);
    addrCol->addWidget(lineEditMW1);
    row->addLayout(addrCol);

    auto *stateCol = new QVBoxLayout;
    stateCol->setSpacing(6);
    textLabelMNece = new QLabel(this);
    textLabelMNece->setObjectName(QStringLiteral("textLabelMNece"));
    textLabelOFF = new QLabel(this);
    textLabelOFF->setObjectName(QStringLiteral("textLabelOFF"));
    // Rich text, so setOnlineLabel can put markup in this label; the word wrap set below keeps it
    // within its narrow column.
    textLabelOFF->setTextFormat(Qt::RichText);
    textLabelOFF->setMinimumWidth(70);
    textLabelOFF->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabelOFF->setWordWrap(true);
    stateCol->addWidget(textLabelMNece);
    stateCol->addWidget(textLabelOFF);
    row->addLayout(stateCol);
    // The stretch pushes the refresh and replay columns to the right end of the row.
    row->addStretch();

    auto *refrCol = new QVBoxLayout;
    refrCol->setSpacing(6);
    textLabelMW2 = new QLabel(this);
    textLabelMW2->setObjectName(QStringLiteral("textLabelMW2"));
    spinBoxRefr = new QSpinBox(this);
    spinBoxRefr->setObjectName(QStringLiteral("spinBoxRefr"));
    // The value is in seconds and is multiplied by 1000 before it becomes a timer interval. For
    // example, 360 gives 360000 ms and the default of 10 gives 10000 ms.
    spinBoxRefr->setRange(1, 360);
    spinBoxRefr->setValue(10);
    refrCol->addWidget(textLabelMW2);
    refrCol->addWidget(spinBoxRefr);
    row->addLayout(refrCol);
    row->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));

    auto *replayCol = new QVBoxLayout;
    replayCol->setSpacing(6);
    pushButtonMWM = widgetkit::makeButton(this, QStringLiteral("pushButtonMWM"));
    replayCol->addWidget(pushButtonMWM);
    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(6);
    pushButtonMW9 = widgetkit::makeButton(this, QStringLiteral("pushButtonMW9"));
    pushButtonMW9->setFixedWidth(35);
    pushButtonMW10 = widgetkit::makeButton(this, QStringLiteral("pushButtonMW10"));
    pushButtonMW10->setFixedWidth(50);
    pushButtonMW11 = widgetkit::makeButton(this, QStringLiteral("pushButtonMW11"));
    pushButtonMW11->setFixedWidth(35);
    // The three paging buttons start disabled. setReplayButtons enables them only while a replay
    // is active and has records to page to.
    for (QPushButton *b : {pushButtonMW9, pushButtonMW10, pushButtonMW11}) {
        b->setEnabled(false);
        pageRow->addWidget(b);
    }
    replayCol->addLayout(pageRow);
    row->addLayout(replayCol);
    left->addLayout(row);
    mainLayout->addLayout(left);

    // Right column: the picture and the ten command buttons.
    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("layout13"));
    right->setSpacing(6);
    auto *picRow = new QHBoxLayout;
    picRow->setObjectName(QStringLiteral("layout112"));
    picRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pixmapLabel2 = new QLabel(this);
    pixmapLabel2->setObjectName(QStringLiteral("pixmapLabel2"));
    pixmapLabel2->setMinimumSize(48, 48);
    pixmapLabel2->setPixmap(images::pixmap(QStringLiteral("default-channel.png")));
    pixmapLabel2->setScaledContents(true);
    picRow->addWidget(pixmapLabel2);
    picRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    right->addLayout(picRow);
    right->addStretch();

    // Pairs a member pointer with an object name and an icon. The loop below stores each new
    // button through its pointer, so every member is set before the tab order and the connections
    // use it.
    struct ButtonDef
    {
        QPushButton **member;
        const char *name;
        const char *icon;
    };
    // The order of the entries is the top-to-bottom order of the buttons in the right column.
    const ButtonDef buttons[] = {
        {&pushButtonMW1, "pushButtonMW1", "stock-eye-16.png"},
        {&pushButtonMW7, "pushButtonMW7", "properties.png"},
        {&pushButtonMW8, "pushButtonMW8", "Tarv.png"},
        {&pushButtonMW2, "pushButtonMW2", "preferences.png"},
        {&pushButtonMW3, "pushButtonMW3", "monitoring_section.png"},
        {&pushButtonMW4, "pushButtonMW4", "memory.png"},
        {&pushButtonMWIPT, "pushButtonMWIPT", "insert-table.png"},
        {&pushButtonMW12, "pushButtonMW12", "exec.png"},
        {&pushButtonMW6, "pushButtonMW6", "info.png"},
        {&pushButtonMW5, "pushButtonMW5", "exit.png"},
    };
    for (const ButtonDef &def : buttons) {
        QPushButton *b = widgetkit::makeButton(this, QLatin1String(def.name), def.icon);
        b->setFixedSize(100, 30);
        // In a dialog, an auto-default button becomes the default while it has focus. Turning that
        // off keeps Enter on the one default button, whichever button has focus.
        b->setAutoDefault(false);
        right->addWidget(b);
        *def.member = b;
    }
    // Enter anywhere in the window presses Scan.
    pushButtonMW1->setDefault(true);
    mainLayout->addLayout(right);

    const QList<QWidget *> tabOrder = {MainTable,      pushButtonMW1, pushButtonMW7,  pushButtonMW8, pushButtonMW2,
                                       pushButtonMW3,  pushButtonMW4, pushButtonMW12, pushButtonMW6, pushButtonMW5,
                                       pushButtonMW21, lineEditMW1,   spinBoxRefr,    pushButtonMWM, pushButtonMW9,
                                       pushButtonMW10, pushButtonMW11};
    // Chains each widget to the one after it. Starting at 1 keeps at(i - 1) valid, so the
    // seventeen widgets need sixteen calls.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // Exit closes this window. Since it is the main window, closing it ends the program.
    connect(pushButtonMW5, &QPushButton::clicked, this, &QWidget::close);
    connect(pushButtonMW1, &QPushButton::clicked, this, &MainWindow::Scan);
    connect(pushButtonMW2, &QPushButton::clicked, this, &MainWindow::Configure);
    connect(pushButtonMW4, &QPushButton::clicked, this, &MainWindow::Firmware);
    connect(pushButtonMW6, &QPushButton::clicked, this, &MainWindow::TarvAb);
    // Each change of current row, by click or by code, goes to actualize, which is how a row
    // becomes the current device.
    connect(MainTable, &QTableWidget::currentCellChanged, this, &MainWindow::actualize);
    connect(pushButtonMW7, &QPushButton::clicked, this, &MainWindow::IPchan);
    connect(pushButtonMW3, &QPushButton::clicked, this, &MainWindow::ShowMonitor);
    connect(pushButtonMW8, &QPushButton::clicked, this, &MainWindow::DafaultSet);
    connect(pushButtonMW21, &QPushButton::clicked, this, &MainWindow::ConnectToIP);
    connect(pushButtonMW12, &QPushButton::clicked, this, &MainWindow::Settings);
    connect(pushButtonMW9, &QPushButton::clicked, this, &MainWindow::MonPrevPage);
    connect(pushButtonMW10, &QPushButton::clicked, this, &MainWindow::MonAuto);
    connect(pushButtonMW11, &QPushButton::clicked, this, &MainWindow::MonNextPage);
    connect(pushButtonMWM, &QPushButton::clicked, this, &MainWindow::FromFile);
    // textChanged fires on every edit, including text set by code, so ping runs once for each
    // keystroke.
    connect(lineEditMW1, &QLineEdit::textChanged, this, &MainWindow::ping);
    connect(pushButtonMWIPT, &QPushButton::clicked, this, &MainWindow::showIPtable);
}

// Sets every user-visible text through tr, so a new translator can retranslate the whole form in
// one call.
void MainWindow::languageChange()
{
    setWindowTitle(tr("Tarv configurator"));
    // Five labels, matching the five columns made in buildForm.
    MainTable->setHorizontalHeaderLabels({tr("Adapter"), tr("IP address"), tr("Firmware"), tr("SNR"), tr("Channel")});
    pushButtonMW21->setToolTip(tr("Direct connection to known Tarv's IP address. "));
    textLabel1->setText(tr("Connect to IP:"));
    lineEditMW1->setToolTip(tr("IP address"));
    textLabelMNece->setText(QString());
    // The online label is reset to its Off state on every call, whatever it showed before.
    setOnlineLabel(Online::Off);
    textLabelMW2->setText(tr("Monitor refresh:"));
    spinBoxRefr->setSuffix(tr(" sec"));
    spinBoxRefr->setToolTip(tr("Time interval for monitor window refreshment."));
    pushButtonMWM->setText(tr("Monitor from file"));
    pushButtonMWM->setToolTip(tr("Show monitoring data from file"));
    pushButtonMW9->setText(tr("<<"));
    pushButtonMW9->setToolTip(tr("Previous data page"));
    pushButtonMW10->setText(tr("Auto"));
    pushButtonMW10->setToolTip(tr("Automaticaly load new data page, use monitor refresh time interval."));
    pushButtonMW11->setText(tr(">>"));
    pushButtonMW11->setToolTip(tr("Next data page"));
    pushButtonMW1->setText(tr("&Scan"));
    // The shortcut is also passed through tr, so a translation can change it along with the &
    // mnemonic in the button text.
    pushButtonMW1->setShortcut(QKeySequence(tr("Alt+S")));
    pushButtonMW1->setToolTip(tr("Scan for available Tarv devices"));
    pushButtonMW7->setText(tr("Change IP "));
    pushButtonMW7->setToolTip(tr("Change Tarv's IP address"));
    pushButtonMW8->setText(tr("&Default "));
    pushButtonMW8->setShortcut(QKeySequence(tr("Alt+D")));
    pushButtonMW8->setToolTip(tr("Load default values"));
    pushButtonMW2->setText(tr("&Configure"));
    pushButtonMW2->setShortcut(QKeySequence(tr("Alt+C")));
    pushButtonMW2->setToolTip(tr("Configure current Tarv device"));
    pushButtonMW3->setText(tr("&Monitor"));
    pushButtonMW3->setShortcut(QKeySequence(tr("Alt+M")));
    pushButtonMW3->setToolTip(tr("Show monitor data"));
    pushButtonMW4->setText(tr("&Firmware"));
    pushButtonMW4->setShortcut(QKeySequence(tr("Alt+F")));
    pushButtonMW4->setToolTip(tr("Upload new firmware"));
    pushButtonMWIPT->setText(tr("&IP table"));
    pushButtonMWIPT->setShortcut(QKeySequence(tr("Alt+I")));
    pushButtonMWIPT->setToolTip(tr("IP table with addresses to check during scan"));
    pushButtonMW12->setText(tr("Settin&gs"));
    pushButtonMW12->setShortcut(QKeySequence(tr("Alt+G")));
    pushButtonMW12->setToolTip(tr("Basic settings"));
    pushButtonMW6->setText(tr("&About"));
    pushButtonMW6->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonMW6->setToolTip(tr("About application"));
    pushButtonMW5->setText(tr("&Exit"));
    pushButtonMW5->setShortcut(QKeySequence(tr("Alt+E")));
    pushButtonMW5->setToolTip(tr("Exit from Tarv Configurator"));
}

void MainWindow::changeEvent(QEvent *event)
{
    // Only a language change rebuilds the texts; every other change event goes straight to the
    // base class.
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    // Always passed on, so QDialog's own handling of each change event still runs.
    QDialog::changeEvent(event);
}
