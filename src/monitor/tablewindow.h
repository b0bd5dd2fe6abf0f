#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

// Column widths of a read-only table window that fit the widest text each
// column can hold, and a window width that shows every column whole.
namespace tablefit
{
// Sets column c to fit widest[c] (and its header) and returns the width a
// window with the given layout margins needs to show the whole table
// beside a vertical scroll bar.
int fitColumns(QTableWidget *table, const QStringList &widest, int margins);
} // namespace tablefit
