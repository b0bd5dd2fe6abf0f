// Replay of a monitor log: the file, paging by button, key and timer. The
// file is opened for each record and read at the record's place only, so a
// log of any size pages at the same speed and is never held in memory.
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

#include <algorithm>

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "app/monitorsession.h"
#include "link/settingsrecord.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/windowplace.h"
#include "monitor/monitor.h"
#include "monitor/replayarrows.h"

namespace
{
const unsigned char *bytesOf(const QByteArray &buffer)
{
    return reinterpret_cast<const unsigned char *>(buffer.constData());
}

QMargins frameMargins(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// Moves the monitor window, before it is shown, off the replay controls of
// the main window: a dialog stays above its parent, and would otherwise hide
// the very buttons that page it. A window already clear of them and on the
// screen stays where the user put it.
void keepControlsInSight(QWidget *main, QWidget *window, std::initializer_list<const QWidget *> controls)
{
    QRect keep;
    for (const QWidget *c : controls)
        keep |= QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
    const QScreen *screen = main->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // A window not shown yet has no frame: it gets the main window's.
    const bool placed = window->windowHandle() != nullptr;
    const QMargins margins = frameMargins(placed ? window : main);
    const QRect frame = window->geometry().marginsAdded(margins);
    if (placed && !frame.intersects(keep) && (room.isEmpty() || room.contains(frame)))
        return;
    window->move(winplace::besideKeeping(frame.size(), keep, main->frameGeometry(), room.isEmpty() ? frame : room));
}
} // namespace

void MainWindow::FromFile()
{
    QString path;
    {
        QFileDialog dialog(this, tr("Choose log filename to show."), QString(), tr("Log   (*.log);;All   (*)"));
        dialog.setObjectName(QStringLiteral("Open file"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        BusyGuard busy(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        path = dialog.selectedFiles().value(0);
    }
    if (path.isEmpty())
        return;
    // Only a whole log is replayed, and only a log becomes the file that
    // later logging appends to: a refused file changes nothing.
    QString error;
    const qint64 records = monlog::recordCount(path, &error);
    if (records <= 0) {
        showError(error, 150, 10, 10);
        return;
    }
    if (!usableLogFile(path, settingsFilePath(settingsFolder))) {
        checkLogTarget(path);
        return;
    }

    settings.logFileName = path;
    replayFile = path;
    m_monitor->stopRefresh();
    stopTimer(replayTimer);
    replayOffset = 0;
    replaySize = records * monlog::LogRecordSize;
    std::fill_n(monitorBuffer.begin(), monlog::LogRecordSize, '\0');
    if (!monitorWindow)
        createMonitorWindow();
    monitorWindow->SetBehaviour(path, 0, char(settings.floatingColours), true);
    keepControlsInSight(this, monitorWindow, {pushButtonMW9, pushButtonMW10, pushButtonMW11});
    monitorWindow->show();
    // A blank record first: nothing of the last session stays on screen.
    monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, devicePassword);
    replayActive = true;
    if (!findChild<ReplayArrows *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The arrow keys page from the main window's buttons too.
        auto *arrows =
            new ReplayArrows(this, [this] { return replayActive && monitorWindow && monitorWindow->isVisible(); });
        connect(arrows, &ReplayArrows::step, this, &MainWindow::replayKey);
    }
    setReplayButtons();
    MonNextPage();
    // The arrow keys page the replay.
    activateWindow();
    setFocus();
}

bool MainWindow::readReplayRecord(qint64 offset)
{
    QString error;
    if (monlog::readRecord(replayFile, offset / monlog::LogRecordSize,
                           reinterpret_cast<unsigned char *>(monitorBuffer.data()), &error))
        return true;
    // Said, never covered by the record already on screen. The file has
    // changed under the replay: page only as far as it reaches now.
    showError(error, 150, 10, 10);
    const qint64 records = monlog::recordCount(replayFile, nullptr);
    replaySize = std::max<qint64>(records, 0) * monlog::LogRecordSize;
    return false;
}

void MainWindow::setReplayButtons()
{
    pushButtonMW9->setEnabled(replayActive && replayOffset > monlog::LogRecordSize);
    pushButtonMW10->setEnabled(replayActive && replaySize > 0);
    pushButtonMW11->setEnabled(replayActive && replayOffset < replaySize);
}

bool MainWindow::stepReplay(qint64 offset)
{
    stopTimer(replayTimer);
    if (!monitorWindow || !replayActive)
        return false;
    if (monitorWindow->isHidden())
        keepControlsInSight(this, monitorWindow, {pushButtonMW9, pushButtonMW10, pushButtonMW11});
    monitorWindow->show();
    const bool read = readReplayRecord(offset);
    if (read)
        replayOffset = offset + monlog::LogRecordSize;
    setReplayButtons();
    if (read)
        monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, devicePassword);
    return read;
}

void MainWindow::MonNextPage()
{
    stepReplay(replayOffset);
}

void MainWindow::MonPrevPage()
{
    stepReplay(std::max<qint64>(replayOffset - 2 * monlog::LogRecordSize, 0));
}

void MainWindow::MonAuto()
{
    // Only when a record follows: a tick never reads past the end, where it
    // could only repeat the record on screen.
    if (stepReplay(0) && replayOffset < replaySize)
        replayTimer = startTimer(spinBoxRefr->value() * 1000);
}

void MainWindow::replayTick()
{
    // Closing the window ends automatic paging: it must not page on unseen,
    // or ">>" would show it again records further on.
    if (!monitorWindow || monitorWindow->isHidden()) {
        stopTimer(replayTimer);
        return;
    }
    if (!readReplayRecord(replayOffset)) {
        stopTimer(replayTimer);
        setReplayButtons();
        return;
    }
    replayOffset += monlog::LogRecordSize;
    if (replayOffset >= replaySize)
        stopTimer(replayTimer);
    setReplayButtons();
    monitorWindow->showmon(bytesOf(monitorBuffer), refreshSeconds, devicePassword);
}

void MainWindow::replayKey(int direction)
{
    if (!monitorWindow || monitorWindow->isHidden() || !replayActive)
        return;
    if (direction < 0 && pushButtonMW9->isEnabled())
        MonPrevPage();
    else if (direction > 0 && pushButtonMW11->isEnabled())
        MonNextPage();
}

void MainWindow::replayStopped()
{
    replayActive = false;
    stopTimer(replayTimer);
    setReplayButtons();
}
