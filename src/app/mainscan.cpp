// The device search: a broadcast phase, then the remembered addresses.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidget>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/busyguard.h"
#include "app/mainwindow.h"
#include "dialogs/download.h"
#include "link/addresstext.h"
#include "link/devicepacket.h"
#include "link/devicesocket.h"

namespace
{
constexpr int RepeatBytes = 100;
constexpr int Passes = 20;

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
}

// The search blocks the event loop in its waits: let the progress dialog
// paint between them (user input stays blocked by the modal dialog). Passes
// that find their reply already queued follow each other within a fraction
// of a millisecond; painting each of them would only slow the search down.
void repaintProgress(bool always = false)
{
    static QElapsedTimer lastPaint;
    if (!always && lastPaint.isValid() && lastPaint.elapsed() < 40)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    lastPaint.start();
}

std::unique_ptr<Download> openProgress(QWidget *parent, const QString &caption, int from)
{
    auto dialog = std::make_unique<Download>(parent, QStringLiteral("mse"), true);
    dialog->setWindowTitle(caption);
    dialog->SetProg(0, from);
    dialog->show();
    repaintProgress(true);
    return dialog;
}
} // namespace

void MainWindow::listDevice(const unsigned char *reply, qsizetype length, bool broadcastPhase)
{
    const int row = scanRow;
    serialText = hexText(reply + 8, 6);
    if (rowSerials.size() < 20)
        rowSerials.resize(20);
    rowSerials[size_t(row)] = serialText;

    QString firmware;
    if (broadcastPhase)
        firmware = QStringLiteral("%1.%2.%3").arg(reply[14]).arg(reply[15]).arg(reply[16]);
    else
        for (int i = 14; i <= 16; ++i)
            firmware += QStringLiteral("%1").arg(reply[i], 2, 10, QLatin1Char('0'));

    // The name never runs past the datagram, whatever its length byte says.
    const int nameLength = int(std::min<qsizetype>(reply[17], std::max<qsizetype>(0, length - 18)));
    QString name;
    for (int i = 0; i < nameLength; ++i)
        name.append(QLatin1Char(char(reply[18 + i])));

    setCell(MainTable, row, 0, name);
    setCell(MainTable, row, 1, addressText(reply + 3));
    setCell(MainTable, row, 3, QStringLiteral("%1 of 92 dB").arg(reply[7]));
    setCell(MainTable, row, 4, QString::number(reply[50]));
    setCell(MainTable, row, 2, firmware);

    destination = BytesToIP(reply + 3);
    currentIP = destination;
    scanRow = std::uint16_t(std::min(scanRow + 1, 19));
}

qint64 MainWindow::readTwice(unsigned char *buffer, qint64 size, std::uint32_t from, int firstWait, int secondWait)
{
    if (mainSocket->hasError())
        return -1;
    qint64 n = mainSocket->read(reinterpret_cast<char *>(buffer), size, from);
    mainSocket->waitForDatagram(firstWait, from);
    if (n <= 0) {
        mainSocket->waitForDatagram(secondWait, from);
        n = mainSocket->read(reinterpret_cast<char *>(buffer), size, from);
    }
    return n;
}

bool MainWindow::QueryIP(const QString &address, unsigned char *out)
{
    unsigned char bytes[4];
    if (!parseIp(address, bytes))
        return false;
    destination = BytesToIP(bytes);
    const QByteArray request = packet::makeRequest(packet::InfoRequest, packet::TableQueryLength);
    mainSocket->send(request, destination, scanPort);

    unsigned char buffer[packet::MainReadSize] = {};
    const qint64 n = readTwice(buffer, sizeof buffer, destination, 200, 300);
    m_queryLength = n;
    if (packet::isMessage(buffer, n, packet::DeviceInfo)) {
        std::memcpy(out, buffer, sizeof buffer);
        return true;
    }
    return false;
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
    rowSerials.assign(20, QString());
    tableMode = true;
    newSocket();

    std::vector<unsigned char> reply(packet::ScanReadSize, 0);
    scanRow = 0;
    missCount = 0;
    int listed = 0;
    stopAllTimers();
    MainTable->setFocus();
    // Each search judges repetitions afresh.
    std::fill(lastReply, lastReply + RepeatBytes, 0);

    destination = DeviceSocket::Broadcast;
    sendLength = packet::MainLength;
    mainSocket->send(searchRequest(packet::makeRequest(packet::InfoRequest, packet::MainLength)), destination,
                     scanPort);
    sendLength = packet::MainLength;

    auto progress = openProgress(this, tr("Scaning..."), Passes);
    mainSocket->waitForDatagram(1000, DeviceSocket::Broadcast);

    const auto takeReply = [&](qint64 n, bool broadcastPhase) {
        if (std::memcmp(reply.data(), lastReply, RepeatBytes) == 0)
            std::fill(reply.begin(), reply.end(), 0); // the same reply again: list it once
        else
            std::memcpy(lastReply, reply.data(), RepeatBytes);
        missCount = 0;
        if (packet::isMessage(reply.data(), n, packet::DeviceInfo)) {
            listDevice(reply.data(), n, broadcastPhase);
            ++listed;
        }
    };

    // Broadcast phase: any device may answer.
    for (int r = 0; r < Passes; ++r) {
        std::fill(reply.begin(), reply.end(), 0);
        const qint64 n = readTwice(reply.data(), qint64(reply.size()), DeviceSocket::Broadcast, 100, 200);
        if (n < 0) {
            if (++missCount > 19)
                break;
        } else {
            takeReply(n, true);
        }
        progress->SetProg(r, Passes);
        repaintProgress();
    }

    progress.reset();
    progress = openProgress(this, tr("IP table searching..."), Passes);
    missCount = 0;
    std::fill(lastReply, lastReply + RepeatBytes, 0);

    // Table phase: every remembered address, whatever the broadcast found.
    for (int i = 0; i < 20; ++i) {
        std::fill(reply.begin(), reply.begin() + packet::MainReadSize, 0);
        const unsigned char *entry = settings.ScanIpTable + 4 * i;
        const bool empty = BytesToIP(entry) == 0;
        if (empty || !QueryIP(addressText(entry), reply.data()))
            ++missCount;
        else
            takeReply(m_queryLength, false);
        progress->SetProg(i, Passes);
        repaintProgress();
    }

    if (listed == 0) {
        StopPacketTimers();
        showError(tr("No Tarv device found.\nPlease check connection and power source."), 100, 10, 10);
    }
    progress.reset();

    MainTable->setCurrentCell(0, 0);
    actualize();
    MainTable->setUpdatesEnabled(true);
}
