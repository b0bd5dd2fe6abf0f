/*
 * Shows a device log as a table with two columns, time and text, with a choice between UTC and
 * Europe time. SetData copies the two pages into buffers of fixed size and clears the table;
 * ShowData asks logpage for the entries in order and fills one row for each entry that has a time.
 * Changing the zone reruns ShowData with the remembered count on the same copies. open() builds a
 * viewer that is not modal and calls SetData, ShowData and show in that order. The window only
 * grows to fit the columns and never shrinks.
 */
#include "dialogs/log.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "link/logpage.h"
#include "widgetkit/buttons.h"
#include "widgetkit/columnfit.h"

LOG::LOG(QWidget *parent, const QString &name, bool modal)
    : QDialog(parent), firstCopy(PageCopySize, '\0'), secondCopy(PageCopySize, '\0')
{
    setObjectName(name.isEmpty() ? QStringLiteral("LOG") : name);
    setModal(modal);

    LOGLayout = new QVBoxLayout(this);
    LOGLayout->setObjectName(QStringLiteral("LOGLayout"));
    LOGLayout->setContentsMargins(11, 11, 11, 11);
    LOGLayout->setSpacing(6);

    // A fixed logpage::MaxEntries rows; rows with no entry are left without items.
    tableLog = new QTableWidget(logpage::MaxEntries, 2, this);
    tableLog->setObjectName(QStringLiteral("tableLog"));
    tableLog->setShowGrid(false);
    tableLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LOGLayout->addWidget(tableLog);
    textLabelEmpty = new QLabel(this);
    textLabelEmpty->setObjectName(QStringLiteral("textLabelEmpty"));
    textLabelEmpty->setAlignment(Qt::AlignCenter);
    textLabelEmpty->hide();
    LOGLayout->addWidget(textLabelEmpty);

    layout417 = new QHBoxLayout();
    layout417->setObjectName(QStringLiteral("layout417"));
    layout417->setSpacing(6);
    buttonGroup55 = new QGroupBox(this);
    buttonGroup55->setObjectName(QStringLiteral("buttonGroup55"));
    auto *zoneLayout = new QHBoxLayout(buttonGroup55);
    zoneLayout->setContentsMargins(11, 11, 11, 11);
    zoneLayout->setSpacing(6);
    zoneLayout->setAlignment(Qt::AlignTop);
    radioButtonUT0 = new QRadioButton(buttonGroup55);
    radioButtonUT0->setObjectName(QStringLiteral("radioButtonUT0"));
    zoneLayout->addWidget(radioButtonUT0);
    radioButtonUT1 = new QRadioButton(buttonGroup55);
    radioButtonUT1->setObjectName(QStringLiteral("radioButtonUT1"));
    // Europe is checked at the start, so zoneFromButtons gives 1 until the user picks UTC.
    radioButtonUT1->setChecked(true);
    zoneLayout->addWidget(radioButtonUT1);
    buttonGroup55Buttons = new QButtonGroup(this);
    buttonGroup55Buttons->setObjectName(QStringLiteral("buttonGroup55Buttons"));
    buttonGroup55Buttons->addButton(radioButtonUT0, 0);
    buttonGroup55Buttons->addButton(radioButtonUT1, 1);
    layout417->addWidget(buttonGroup55);
    layout417->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton7 = widgetkit::makeButton(this, QStringLiteral("pushButton7"));
    layout417->addWidget(pushButton7);
    LOGLayout->addLayout(layout417);

    languageChange();
    resize(QSize(614, 519).expandedTo(minimumSizeHint()));

    connect(pushButton7, &QPushButton::clicked, this, &QWidget::close);
    connect(radioButtonUT0, &QRadioButton::clicked, this, &LOG::ChangeTZone);
    connect(radioButtonUT1, &QRadioButton::clicked, this, &LOG::ChangeTZone);

    tableLog->setColumnWidth(0, TimeColumnWidth);
    tableLog->setColumnWidth(1, TextColumnWidth);
    timeZone = zoneFromButtons();
    entryCount = 1;
}

QString LOG::timeText(std::uint32_t time)
{
    return logpage::timeText(time, timeZone);
}

void LOG::SetData(const unsigned char *firstPage, const unsigned char *secondPage, unsigned char kind)
{
    // Exactly logpage::PageDataSize bytes are read from each pointer, so each page must be at
    // least that long.
    SetData(QByteArray(reinterpret_cast<const char *>(firstPage), logpage::PageDataSize),
            QByteArray(reinterpret_cast<const char *>(secondPage), logpage::PageDataSize), kind);
}

void LOG::SetData(const QByteArray &firstPage, const QByteArray &secondPage, unsigned char kind)
{
    firstCopy.fill('\0');
    secondCopy.fill('\0');
    // A shorter page fills only its own length and leaves zeros after it: a 10-byte page fills
    // bytes 0 to 9. A longer page is cut at PageDataSize. The copies must be at least PageDataSize
    // long.
    std::memcpy(firstCopy.data(), firstPage.constData(), std::min<size_t>(firstPage.size(), logpage::PageDataSize));
    std::memcpy(secondCopy.data(), secondPage.constData(), std::min<size_t>(secondPage.size(), logpage::PageDataSize));
    clearRows();
    // Kind 1 titles the window "Success LOG"; any other value titles it "Error LOG".
    setWindowTitle(kind == 1 ? tr("Success LOG") : tr("Error LOG"));
}

LOG *LOG::open(QWidget *parent, const QString &name, exch::DeviceLog log, const exch::LogDownload &download)
{
    // The viewer is made with parent as its QObject parent and is not modal; open() returns at
    // once with the window still showing.
    auto *viewer = new LOG(parent, name, false);
    viewer->SetData(logpage::pageRecords(download.firstPage), logpage::pageRecords(download.secondPage),
                    log == exch::DeviceLog::Success ? 1 : 2);
    viewer->ShowData(download.count);
    viewer->show();
    return viewer;
}

void LOG::ShowData(int count)
{
    entryCount = count;
    const auto entries =
        logpage::orderedEntries(reinterpret_cast<const unsigned char *>(firstCopy.constData()),
                                reinterpret_cast<const unsigned char *>(secondCopy.constData()), count);
    int row = 0;
    for (const auto &entry : entries) {
        // An entry with a zero time takes no row, so the rows that are filled stay together at the
        // top.
        if (entry.time == 0)
            continue;
        tableLog->setItem(row, 0, new QTableWidgetItem(timeText(entry.time)));
        tableLog->setItem(row, 1, new QTableWidgetItem(entry.text));
        ++row;
    }
    // The empty-log note appears only when no entry was shown at all.
    textLabelEmpty->setVisible(row == 0);
    // Nothing of an earlier, longer showing may stay below the entries.
    for (; row < tableLog->rowCount(); ++row) {
        // takeItem hands the item over to the caller, so it is deleted here.
        delete tableLog->takeItem(row, 0);
        delete tableLog->takeItem(row, 1);
    }
    fitColumns();
}

void LOG::fitColumns()
{
    // Each column as wide as its longest text, and never narrower than the
    // form's own widths: a running time of hundreds of days or a full entry
    // text is shown whole, on one line.
    const int columns = widgetkit::fitColumns(tableLog, {}, {TimeColumnWidth, TextColumnWidth});
    // The dialog grows, within the screen, until both columns fit beside
    // the row numbers and the scroll bar.
    int needed = widgetkit::tableWindowWidth(tableLog, columns, LOGLayout->contentsMargins());
    if (const QScreen *screen = this->screen())
        needed = std::min(needed, screen->availableGeometry().width() * 9 / 10);
    // Only widens the window; a window already wider than needed keeps its width.
    if (width() < needed)
        resize(needed, height());
}

void LOG::ChangeTZone()
{
    timeZone = zoneFromButtons();
    // The rows are rebuilt from the stored copies with the same count, so the new zone shows on
    // every time.
    clearRows();
    ShowData(entryCount);
}

void LOG::clearRows()
{
    tableLog->clearContents();
}

int LOG::zoneFromButtons() const
{
    // 1 for Europe and 0 for UTC, the same ids the button group gives the two buttons.
    return radioButtonUT1->isChecked() ? 1 : 0;
}

void LOG::languageChange()
{
    setWindowTitle(tr("Log"));
    // The title "Log" set here is replaced by SetData with "Success LOG" or "Error LOG".
    tableLog->setHorizontalHeaderLabels({tr("Time"), tr("Log")});
    buttonGroup55->setTitle(tr("Time zone"));
    radioButtonUT0->setText(tr("UTC"));
    radioButtonUT1->setText(tr("Europe"));
    pushButton7->setText(tr("Close"));
    textLabelEmpty->setText(tr("The log is empty: the device has no entries in it."));
}

void LOG::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
