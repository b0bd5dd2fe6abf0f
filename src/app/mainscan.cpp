// The device search as the user sees it: the progress dialogs and the
// device table. The search itself is exch::searchDevices.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidget>

#include <memory>

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "dialogs/download.h"
#include "link/addresstext.h"

namespace
{
// Shows the search's progress in a Download dialog per phase. The search
// blocks the event loop in its waits: the dialog paints between them (user
// input stays blocked by the modal dialog). Passes that find their reply
// already queued follow each other within a fraction of a millisecond;
// painting each of them would only slow the search down.
class ScanProgress : public exch::SearchProgress
{
public:
    explicit ScanProgress(QWidget *parent) : m_parent(parent) {}

    void phaseStarted(exch::SearchPhase phase, int steps) override
    {
        m_dialog.reset();
        m_dialog = std::make_unique<Download>(m_parent, QStringLiteral("mse"), true);
        m_dialog->setWindowTitle(phase == exch::SearchPhase::Broadcast ? MainWindow::tr("Scaning...")
                                                                       : MainWindow::tr("IP table searching..."));
        m_dialog->SetProg(0, steps);
        m_dialog->show();
        repaint(true);
    }

    void stepDone(int step, int steps) override
    {
        m_dialog->SetProg(step, steps);
        repaint(false);
    }

    void close() { m_dialog.reset(); }

private:
    void repaint(bool always)
    {
        if (!always && m_lastPaint.isValid() && m_lastPaint.elapsed() < 40)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_lastPaint.start();
    }

    QWidget *m_parent;
    std::unique_ptr<Download> m_dialog;
    QElapsedTimer m_lastPaint;
};

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
}
} // namespace

exch::SearchOptions MainWindow::searchOptions() const
{
    exch::SearchOptions options;
    options.port = scanPort;
    options.request = developerRequest();
    for (int i = 0; i < exch::SearchRows; ++i)
        options.table[std::size_t(i)] = BytesToIP(settings.ScanIpTable + 4 * i);
    return options;
}

void MainWindow::showRows(const exch::SearchResult &found)
{
    m_rows = found.rows;
    for (int r = 0; r < exch::SearchRows; ++r) {
        const exch::DeviceRow &row = found.rows[std::size_t(r)];
        if (row.empty())
            continue;
        setCell(MainTable, r, 0, row.adapter);
        setCell(MainTable, r, 1, row.address);
        setCell(MainTable, r, 3, row.snr);
        setCell(MainTable, r, 4, row.channel);
        setCell(MainTable, r, 2, row.firmware);
    }
    if (found.listed > 0)
        currentIP = found.lastListed;
}

void MainWindow::Scan()
{
    // Ticks that arrive while the progress dialog paints must not start
    // another exchange in the middle of the search.
    BusyGuard busy(this);
    rereadSettings();
    for (int r = 0; r < MainTable->rowCount(); ++r)
        for (int c = 0; c < MainTable->columnCount(); ++c)
            if (QTableWidgetItem *item = MainTable->item(r, c))
                item->setText(QString());
    // The table is repainted once, when the search has filled it.
    MainTable->setUpdatesEnabled(false);
    m_rows = {};
    tableMode = true;
    mainLink->renewSocket();
    stopAllTimers();
    MainTable->setFocus();

    ScanProgress progress(this);
    const exch::SearchResult found = exch::searchDevices(*mainLink, searchOptions(), &progress);
    showRows(found);
    if (found.listed == 0) {
        StopPacketTimers();
        showError(tr("No Tarv device found.\nPlease check connection and power source."), 100, 10, 10);
    }
    progress.close();

    MainTable->setCurrentCell(0, 0);
    actualize();
    MainTable->setUpdatesEnabled(true);
    // The progress dialogs took the activation with them: without asking
    // for it back, no shortcut works and keys go nowhere until the user
    // clicks into the window.
    activateWindow();
}
