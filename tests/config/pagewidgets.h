#pragma once

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

// One named widget of the editor's pages: its object name, the class it
// must be (or derive from) and, where the form gives one, its text.
struct Named
{
    QByteArray name;
    QByteArray kind;
    bool hasText;
    QString text;
};

// The object name of the k-th of a repeated widget: base, then base_2, base_3...
QByteArray numbered(const char *base, int k);

// Every named widget of the eight pages, in page order.
const std::vector<Named> &pageWidgets();

// The IP fields: exactly these line edits carry the dotted-address mask.
std::set<QByteArray> ipFieldNames();
