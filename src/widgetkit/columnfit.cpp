#include "widgetkit/columnfit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMargins>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace widgetkit
{
namespace
{
int textWidth(const QTableWidget *table, const QFontMetrics &metrics, const QString &text)
{
    // The focus frame's margin and a pixel on each side, 8 pixels of the
    // cell's own padding, and the grid line on each side when it is drawn.
    const int focus = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const int grid = table->showGrid() ? 2 : 0;
    return metrics.horizontalAdvance(text) + focus + 8 + grid;
}
} // namespace

int fitColumns(QTableWidget *table, const QStringList &widest, const QList<int> &least)
{
    // Measured here rather than by the view, which counts only the rows it
    // has laid out and none while the window is still hidden.
    const QFontMetrics cells(table->font());
    const QFontMetrics headers(table->horizontalHeader()->font());
    int total = 0;
    for (int c = 0; c < table->columnCount(); ++c) {
        int width = table->horizontalHeader()->minimumSectionSize();
        if (c < least.size())
            width = std::max(width, least.at(c));
        if (const QTableWidgetItem *header = table->horizontalHeaderItem(c))
            width = std::max(width, textWidth(table, headers, header->text()));
        if (c < widest.size())
            width = std::max(width, textWidth(table, cells, widest.at(c)));
        for (int row = 0; row < table->rowCount(); ++row) {
            if (const QTableWidgetItem *item = table->item(row, c))
                width = std::max(width, textWidth(table, cells, item->text()));
        }
        table->setColumnWidth(c, width);
        total += width;
    }
    return total;
}

int tableWindowWidth(const QTableWidget *table, int columnsWidth, const QMargins &margins)
{
    const int rowHeaders = table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->sizeHint().width();
    return columnsWidth + rowHeaders + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth() +
           margins.left() + margins.right();
}
} // namespace widgetkit
