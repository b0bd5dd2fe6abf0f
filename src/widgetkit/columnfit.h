#pragma once

#include <QList>
#include <QStringList>

class QMargins;
class QTableWidget;

// Column widths that show every text of a table whole, on one line, and the
// window width that shows every column whole.
namespace widgetkit
{
// Sets each column c as wide as the widest of: its header, widest[c] (the
// widest text the column can ever hold, when known), every text it holds
// now, and least[c] (the form's own width, when given). Returns the sum of
// the widths.
int fitColumns(QTableWidget *table, const QStringList &widest, const QList<int> &least = {});

// The width a window whose layout has the given margins needs to show
// columns `columnsWidth` wide beside the row headers and a vertical scroll bar.
int tableWindowWidth(const QTableWidget *table, int columnsWidth, const QMargins &margins);
} // namespace widgetkit
