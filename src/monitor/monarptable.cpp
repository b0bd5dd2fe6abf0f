/*
 * Shows the device's ARP table in a read-only table with two columns, in a top-level window with
 * dialog flags. setData copies the record's ARP block, and ShowData parses that copy with
 * monrec::arpRows and writes each parsed entry's IP and MAC address into the rows from the top.
 * languageChange sets the title, the headers, row numbers 1 to ArpCount and the button text, once
 * at construction and again on each language change event.
 */
#include "monitor/monarptable.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

#include "images/imagecollection.h"
#include "monitor/core/monitorrecord.h"
#include "widgetkit/buttons.h"
#include "widgetkit/columnfit.h"

MonArpTable::MonArpTable(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags), arpData(monrec::ArpBytes, '\0')
{
    setObjectName(name);
    setWindowIcon(images::pixmap(QStringLiteral("Tarv.png")));

    MonArpTableLayout = new QVBoxLayout(this);
    MonArpTableLayout->setObjectName(QStringLiteral("MonArpTableLayout"));
    MonArpTableLayout->setContentsMargins(11, 11, 11, 11);
    MonArpTableLayout->setSpacing(6);

    arptable2 = new QTableWidget(monrec::ArpCount, 2, this);
    arptable2->setObjectName(QStringLiteral("arptable2"));
    arptable2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MonArpTableLayout->addWidget(arptable2);

    layoutAT = new QHBoxLayout();
    layoutAT->setSpacing(6);
    layoutAT->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonAT = widgetkit::makeButton(this, QStringLiteral("pushButtonAT"), "stock_exit.png");
    pushButtonAT->setMinimumSize(100, 30);
    layoutAT->addWidget(pushButtonAT);
    layoutAT->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    MonArpTableLayout->addLayout(layoutAT);

    // Header and button texts are in place before the window is sized against minimumSizeHint.
    languageChange();
    const int width = widgetkit::tableWindowWidth(
        arptable2,
        widgetkit::fitColumns(arptable2, {QStringLiteral("255.255.255.255"), QStringLiteral("DDDDDDDDDDDD")}),
        MonArpTableLayout->contentsMargins());
    // The width is at least 288 pixels and the height 489, both grown to the layout's minimum
    // where that is larger.
    resize(QSize(std::max(288, width), 489).expandedTo(minimumSizeHint()));

    connect(pushButtonAT, &QPushButton::clicked, this, &QWidget::close);
}

void MonArpTable::setData(const unsigned char *arpdata)
{
    // arpdata must point to at least ArpBytes readable bytes; arpData was sized to exactly that in
    // the constructor.
    std::memcpy(arpData.data(), arpdata, monrec::ArpBytes);
}

void MonArpTable::ShowData()
{
    const auto rows = monrec::arpRows(reinterpret_cast<const unsigned char *>(arpData.constData()));
    for (int row = 0; row < monrec::ArpCount; ++row) {
        // Rows past the parsed entries get empty text, so entries that left the device's table
        // since the previous record vanish from the view.
        const bool used = row < rows.size();
        for (int column = 0; column < 2; ++column) {
            const QString text = used ? (column == 0 ? rows[row].address : rows[row].mac) : QString();
            QTableWidgetItem *item = arptable2->item(row, column);
            if (!item) {
                // A cell with no item and nothing to show is skipped rather than given an empty
                // item.
                if (text.isEmpty())
                    continue;
                item = new QTableWidgetItem;
                arptable2->setItem(row, column, item);
            }
            item->setText(text);
        }
    }
}

void MonArpTable::languageChange()
{
    setWindowTitle(tr("ARP table"));
    arptable2->setHorizontalHeaderLabels({tr("IP Address"), tr("MAC Address")});
    QStringList rows;
    // The row labels count from 1, while the table rows are indexed from 0.
    for (int row = 1; row <= monrec::ArpCount; ++row)
        rows.append(QString::number(row));
    arptable2->setVerticalHeaderLabels(rows);
    pushButtonAT->setText(tr("&Close"));
    pushButtonAT->setShortcut(QKeySequence(tr("Alt+C")));
}

void MonArpTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QWidget::changeEvent(event);
}
