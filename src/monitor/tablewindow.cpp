/*
 * Sets each column's width from its header text, from the widest text the caller names for it, and
 * from the header's minimum section size, whichever is largest. It then returns the window width
 * needed to show all columns beside a vertical scroll bar.
 */
#include "monitor/tablewindow.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace tablefit
{
int fitColumns(QTableWidget *table, const QStringList &widest, int margins)
{
    const QFontMetrics cells(table->font());
    const QFontMetrics headers(table->horizontalHeader()->font());
    // Room for the cell's own padding and the grid line.
    const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 12;
    int total = 0;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        const int headerWidth = header ? headers.horizontalAdvance(header->text()) + padding : 0;
        // A column past the end of widest is sized by its header and the minimum section size
        // only.
        const int cellWidth = c < widest.size() ? cells.horizontalAdvance(widest.at(c)) + padding : 0;
        const int width = std::max({headerWidth, cellWidth, table->horizontalHeader()->minimumSectionSize()});
        table->setColumnWidth(c, width);
        total += width;
    }
    const int rowHeaders = table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->sizeHint().width();
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    // With columns of 100 and 80, hidden row headers, a 16-pixel scroll bar, a 1-pixel frame and
    // margins of 9, the result is 180 + 0 + 16 + 2 + 18 = 216.
    return total + rowHeaders + scrollBar + 2 * table->frameWidth() + 2 * margins;
}
} // namespace tablefit
