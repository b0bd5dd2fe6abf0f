#include "config/tconf.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "config/accesspointpage.h"
#include "config/core/configfields.h"
#include "config/dhcppage.h"
#include "config/firewallpage.h"
#include "config/networkpage.h"
#include "config/newpas.h"
#include "config/pagekit.h"
#include "config/securitypage.h"
#include "config/sntppage.h"
#include "config/watchdogpage.h"
#include "config/wirelesspage.h"
#include "dialogs/infomes2.h"
#include "dialogs/messageerr.h"
#include "exchange/devicelink.h"
#include "images/imagecollection.h"
#include "widgetkit/buttons.h"

namespace
{
// Where the about box sends the user for more about the devices.
const char *const makerWebPages = "https://tarv.example.com";

QPixmap editorPicture(int index)
{
    QPixmap picture;
    // A picture that does not decode stays null: the widget then shows no icon.
    picture.loadFromData(images::editorPng(index), "PNG");
    return picture;
}
} // namespace

TConf::TConf(QWidget *parent, const QString &name, Qt::WindowFlags fl) : QMainWindow(parent, fl)
{
    statusBar();
    image0 = editorPicture(0);
    image1 = editorPicture(1);
    image2 = editorPicture(2);
    image3 = editorPicture(3);
    image4 = editorPicture(4);
    image5 = editorPicture(5);
    image6 = editorPicture(6);
    image7 = editorPicture(7);
    image8 = editorPicture(8);

    setObjectName(name.isEmpty() ? QStringLiteral("TConf") : name);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setMinimumSize(572, 705);
    setBaseSize(560, 610);
    setWindowIcon(QIcon(image0));

    buildPages();
    buildButtonRow();
    buildActions();
    languageChange();
    resize(QSize(572, 705).expandedTo(minimumSizeHint()));
    makeConnections();
    setFocusChain();
    init();
}

TConf::~TConf()
{
    destroy();
}

void TConf::buildPages()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    setCentralWidget(central);
    TConfLayout = new QVBoxLayout(central);
    TConfLayout->setObjectName(QStringLiteral("TConfLayout"));
    TConfLayout->setContentsMargins(11, 11, 11, 11);
    TConfLayout->setSpacing(6);

    ConfigTab = new QTabWidget(central);
    ConfigTab->setObjectName(QStringLiteral("ConfigTab"));
    ConfigTab->setEnabled(true);
    ConfigTab->setTabPosition(QTabWidget::North);
    ConfigTab->setTabShape(QTabWidget::Rounded);
    ConfigTab->setMinimumSize(550, 580);
    // Every tab label stays in view instead of scrolling away.
    ConfigTab->setUsesScrollButtons(false);
    ConfigTab->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

    TabPage = new NetworkPage(ConfigTab);
    ConfigTab->addTab(TabPage, QString());
    TabPage_2 = new FirewallPage(ConfigTab);
    ConfigTab->addTab(TabPage_2, QString());
    TabPage_3 = new DhcpPage(ConfigTab);
    ConfigTab->addTab(TabPage_3, QString());
    TabPage_4 = new SecurityPage(ConfigTab);
    ConfigTab->addTab(TabPage_4, QString());
    TabPage_5 = new WirelessPage(ConfigTab);
    ConfigTab->addTab(TabPage_5, QString());
    AccessPage = new AccessPointPage(ConfigTab);
    ConfigTab->addTab(AccessPage, QString());
    TabPage_6 = new WatchdogPage(ConfigTab);
    ConfigTab->addTab(TabPage_6, QString());
    TabPage_7 = new SntpPage(ConfigTab);
    ConfigTab->addTab(TabPage_7, QString());
    ConfigTab->setCurrentIndex(0);
    TConfLayout->addWidget(ConfigTab);
}

void TConf::buildButtonRow()
{
    QWidget *central = centralWidget();
    TestText = new QLabel(central);
    TestText->setObjectName(QStringLiteral("TestText"));
    TestText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette pal = TestText->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 85, 0));
    TestText->setPalette(pal);
    TestText->setTextFormat(Qt::PlainText);
    TConfLayout->addWidget(TestText);

    buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(6);
    pushButtonOK = widgetkit::makeButton(central, QStringLiteral("pushButtonOK"));
    pushButtonOK->setIcon(QIcon(image1));
    pushButtonOK->setMinimumSize(100, 30);
    pushButtonOK->setMaximumSize(120, 30);
    buttonRow->addWidget(pushButtonOK);
    buttonRow->addStretch();
    pushButtonCancel = widgetkit::makeButton(central, QStringLiteral("pushButtonCancel"));
    pushButtonCancel->setIcon(QIcon(image2));
    pushButtonCancel->setMinimumSize(100, 30);
    buttonRow->addWidget(pushButtonCancel);
    TConfLayout->addLayout(buttonRow);
}

void TConf::buildActions()
{
    const auto makeAction = [this](const char *name, const QPixmap &icon) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setIcon(QIcon(icon));
        return action;
    };
    fileOpenAction = makeAction("fileOpenAction", image3);
    fileSaveAction = makeAction("fileSaveAction", image4);
    fileSaveAsAction = makeAction("fileSaveAsAction", image5);
    fileExitAction = makeAction("fileExitAction", image6);
    helpAboutAction = makeAction("helpAboutAction", image7);
    LoadDefault = makeAction("LoadDefault", image8);
    // LoadDefault is in no menu; added to the window, its shortcut still works.
    addAction(LoadDefault);

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    fileMenu = new QMenu(bar);
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->addAction(fileOpenAction);
    fileMenu->addAction(fileSaveAction);
    fileMenu->addAction(fileSaveAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(fileExitAction);
    bar->addMenu(fileMenu);
    bar->addSeparator();
    helpMenu = new QMenu(bar);
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(helpAboutAction);
    bar->addMenu(helpMenu);
}

void TConf::languageChange()
{
    setWindowTitle(tr("Tarv Configurator"));
    setWindowIconText(tr("Tarv Configurator"));
    ConfigTab->setWhatsThis(tr("You can change basic wireles configuration."));
    static const char *const tabs[] = {"Network",  "Firewall",     "DHCP",          "Security",
                                       "Wireless", "Access point", "WiFi Watchdog", "SNTP time"};
    for (int i = 0; i < ConfigTab->count(); ++i)
        ConfigTab->setTabText(i, tr(tabs[i]));
    TestText->setText(tr("This line is for testing purposes...   Serial number may be displayed here."));
    pushButtonOK->setText(tr("&Write to Tarv"));
    pushButtonOK->setToolTip(tr("Save changes"));
    pushButtonCancel->setText(tr("&Undo"));
    pushButtonCancel->setToolTip(tr("Undo changes"));

    fileOpenAction->setIconText(tr("&Open settings..."));
    fileOpenAction->setText(tr("&Open settings..."));
    fileOpenAction->setToolTip(tr("Open settings from file"));
    fileOpenAction->setShortcut(QKeySequence(tr("Ctrl+O")));
    fileSaveAction->setIconText(tr("Save settings"));
    fileSaveAction->setText(tr("&Save settings"));
    fileSaveAction->setToolTip(tr("Save settings into actual filename."));
    fileSaveAction->setShortcut(QKeySequence(tr("Ctrl+S")));
    fileSaveAsAction->setIconText(tr("Save As"));
    fileSaveAsAction->setText(tr("Save &As..."));
    fileSaveAsAction->setToolTip(tr("Save settings into user defined filename."));
    fileExitAction->setIconText(tr("&Return "));
    fileExitAction->setText(tr("&Return "));
    fileExitAction->setToolTip(tr("Return to main menu."));
    helpAboutAction->setIconText(tr("&Help"));
    helpAboutAction->setText(tr("&Help"));
    LoadDefault->setIconText(tr("&Load default..."));
    LoadDefault->setText(tr("&Load default..."));
    LoadDefault->setToolTip(tr("Load default factory settings"));
    LoadDefault->setShortcut(QKeySequence(tr("Ctrl+L")));
    fileMenu->setTitle(tr("&File"));
    helpMenu->setTitle(tr("&Help"));

    TabPage->languageChange();
    TabPage_2->languageChange();
    TabPage_3->languageChange();
    TabPage_4->languageChange();
    TabPage_5->languageChange();
    AccessPage->languageChange();
    TabPage_6->languageChange();
    TabPage_7->languageChange();
    fitPages();
}

void TConf::fitPages()
{
    // Texts decide the widths, so the tool boxes are fitted after every change of them.
    TabPage->fitToolBox();
    TabPage_2->fitToolBox();
    TabPage_5->fitToolBox();
    AccessPage->fitToolBox();
    TabPage_6->fitToolBox();
    // A minimum size of its own hides the pages' needs from the window, so
    // the tab widget takes the larger of its fixed minimum and what the pages need.
    const QList<QLayout *> layouts = ConfigTab->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
    ConfigTab->setMinimumSize(QSize(550, 580).expandedTo(ConfigTab->minimumSizeHint()));
    // The same for the window: below what its content needs, a user could
    // shrink it until the tab labels and the pages are cut off at the edge.
    setMinimumSize(QSize(572, 705).expandedTo(minimumSizeHint()));
}

void TConf::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QMainWindow::changeEvent(event);
}

void TConf::makeConnections()
{
    connect(fileExitAction, &QAction::triggered, this, &QWidget::close);
    connect(fileOpenAction, &QAction::triggered, this, &TConf::fileOpen);
    connect(fileSaveAction, &QAction::triggered, this, &TConf::fileSave);
    connect(fileSaveAsAction, &QAction::triggered, this, &TConf::fileSaveAs);
    connect(helpAboutAction, &QAction::triggered, this, &TConf::helpAbout);
    connect(LoadDefault, &QAction::triggered, this, &TConf::LoadFactory);
    connect(pushButtonCancel, &QPushButton::clicked, this, &TConf::UndoChanges);
    connect(pushButtonOK, &QPushButton::clicked, this, &TConf::sendconfig);
    // Any page's choice that enables or disables widgets runs the rules of all pages.
    connect(TabPage_3, &DhcpPage::rulesChanged, this, &TConf::Update);
    connect(TabPage_4, &SecurityPage::rulesChanged, this, &TConf::Update);
    connect(TabPage_5, &WirelessPage::rulesChanged, this, &TConf::Update);
    connect(AccessPage, &AccessPointPage::rulesChanged, this, &TConf::Update);
    connect(TabPage_6, &WatchdogPage::rulesChanged, this, &TConf::Update);
    connect(TabPage_7, &SntpPage::rulesChanged, this, &TConf::Update);
    connect(TabPage_4, &SecurityPage::successLogAsked, this, &TConf::ShowSlog);
    connect(TabPage_4, &SecurityPage::errorLogAsked, this, &TConf::ShowElog);
    connect(TabPage_5, &WirelessPage::chip1Clicked, this, &TConf::TXRcheckXor1);
    connect(TabPage_5, &WirelessPage::chip2Clicked, this, &TConf::TXRcheckXor2);
    connect(TabPage_5, &WirelessPage::keyFormClicked, this, &TConf::KeyClear);
    // "Change" beside "System password:" is the user's way to a new device password.
    connect(TabPage_4, &SecurityPage::passwordChangeAsked, this, [this] { askNewPassword(); });
}

void TConf::setFocusChain()
{
    // The tab widget takes the focus through its tab bar; chaining the tab
    // bar itself keeps the first network line right behind it.
    QList<QWidget *> chain{ConfigTab->tabBar()};
    chain << TabPage->focusChain() << TabPage_2->filterFocusChain() << pushButtonOK << pushButtonCancel
          << TabPage_2->arpFocusChain() << TabPage_3->focusChain() << TabPage_4->focusChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void TConf::init()
{
    imageBuffer.reset(new unsigned char[BufferSize]);
    challengeBlock.reset(new unsigned char[ChallengeSize]);
    std::memset(imageBuffer.get(), 0, BufferSize);

    // 1200-byte requests, 4096-byte reads, only the device's own datagrams.
    configLink = DeviceLink::forEditor(this);
    configLink->setObjectName(QStringLiteral("configLink"));
    errorDialog = new MessageErr(this, QStringLiteral("mse"), true);

    currentFileName.clear();
    std::memset(challengeBlock.get(), 0, ChallengeSize);
    configRecord = ConfigRecord();
    Validators();
    ShowValues();
    Update();
}

void TConf::destroy()
{
    imageBuffer.reset();
    challengeBlock.reset();
    delete configLink;
    configLink = nullptr;
    delete errorDialog;
    errorDialog = nullptr;
}

bool TConf::askNewPassword()
{
    // The dialog goes with this call: the passwords typed into it are not
    // kept in a hidden window for the editor's lifetime.
    NewPas dialog(this, QStringLiteral("newpassword"), true);
    dialog.SetOldPassword(currentPassword);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    newPassword = dialog.GetNewPassword();
    return true;
}

void TConf::timerEvent(QTimerEvent *) {}

void TConf::DefaultValuesInit() {}

void TConf::fileExit() {}

void TConf::helpAbout()
{
    auto *about = new InfoMes2(this, QStringLiteral("imse"), true);
    about->SetText(tr("<font color=\"#0000aa\">For more about Tarv devices<br>please visit our web pages<br>%1</font>")
                       .arg(QLatin1String(makerWebPages)));
    about->show();
}

void TConf::WrongIp(const QString &text)
{
    auto *message = new MessageErr(this, QStringLiteral("errmes"), true);
    message->ShowText(text, QColor(10, 10, 160));
    message->show();
}

void TConf::SetData(unsigned char *datiky, int len, const QString &Snum, const QString &pasw)
{
    // The image may never run past the editor's buffer, whatever length comes.
    const int count = std::clamp(len, 0, BufferSize);
    if (datiky && count > 0)
        std::memcpy(imageBuffer.get(), datiky, static_cast<size_t>(count));
    ApplyFromFile();
    currentPassword = pasw;
    newPassword = pasw;
    // The device scrambles the password it is sent with its own serial
    // number, so that number is kept for the editor's life; files loaded
    // later carry zeros there. The main window's text stands in for an
    // image without one.
    deviceSerial = serialText;
    if (deviceSerial == QString(12, QLatin1Char('0')) && !Snum.isEmpty())
        deviceSerial = Snum;
    TabPage->removeMissingDevices(configRecord.hasEth1 != 0, configRecord.hasWlan1 != 0);
    // Each line shows its device again in the shortened list.
    TabPage->showLines(configRecord);
}

void TConf::ApplyFromFile()
{
    const std::uint8_t *bytes = imageBuffer.get();
    decodeImage(bytes, configRecord);
    serialText = serialDigits(imageSerial(bytes).data());
    const auto firmware = imageFirmware(bytes);
    TestText->setText(tr("Serial number: %1     Firmware version:  %2.%3.%4")
                          .arg(serialText)
                          .arg(firmware[0])
                          .arg(firmware[1])
                          .arg(firmware[2]));
    TabPage_5->chooseHexKeys();
    ShowValues();
    Update();
}

void TConf::LoadFactory()
{
    // Whether the device has a second port and card is a fact of the
    // device, not a setting: the factory values keep it.
    ConfigRecord factory;
    factory.hasEth1 = configRecord.hasEth1;
    factory.hasWlan1 = configRecord.hasWlan1;
    configRecord = factory;
    ShowValues();
    Update();
}

QByteArray TConf::image() const
{
    return QByteArray(reinterpret_cast<const char *>(imageBuffer.get()), configimage::Size);
}

bool TConf::macFromText(const QString &text, unsigned char *mac)
{
    Mac bytes{};
    if (!::macFromText(text, bytes))
        return false;
    std::memcpy(mac, bytes.data(), bytes.size());
    return true;
}

std::uint64_t TConf::macToNumber(const unsigned char *mac)
{
    Mac bytes{};
    std::memcpy(bytes.data(), mac, bytes.size());
    return ::macToNumber(bytes);
}

void TConf::ShowMonitorC() {}

void TConf::setMonitorDat(const QString &logFile, char useLog, char floating, int interval)
{
    logFileName = logFile;
    useLogFile = useLog;
    floatingColours = floating;
    refreshInterval = interval;
}

bool TConf::RTbandtest()
{
    return true;
}
