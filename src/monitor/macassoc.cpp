/*
 * Shows the device's associated stations in a read-only table with three columns. The caller
 * copies a record's station block in with SetData and then calls showData, which parses that copy
 * with monrec::stationRows and writes MAC, association time and quality into the rows from the
 * top. languageChange sets the title, headers and button text, once at construction and again on
 * each language change event.
 */
#include "monitor/macassoc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

#include "monitor/core/monitorrecord.h"
#include "widgetkit/buttons.h"
#include "widgetkit/columnfit.h"

// stationData starts with StationBytes bytes, so SetData always has room for its fixed-size copy.
MacAssoc::MacAssoc(QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), stationData(monrec::StationBytes, '\0')
{
    setObjectName(name);
    setModal(modal);

    MacAssocLayout = new QVBoxLayout(this);
    MacAssocLayout->setObjectName(QStringLiteral("MacAssocLayout"));
    MacAssocLayout->setContentsMargins(11, 11, 11, 11);
    MacAssocLayout->setSpacing(6);

    tablemaca1 = new QTableWidget(monrec::StationCount, 3, this);
    tablemaca1->setObjectName(QStringLiteral("tablemaca1"));
    tablemaca1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MacAssocLayout->addWidget(tablemaca1);

    layoutMaca = new QHBoxLayout();
    layoutMaca->setSpacing(6);
    layoutMaca->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonmaca = widgetkit::makeButton(this, QStringLiteral("pushButtonmaca"), "stock_exit.png");
    pushButtonmaca->setMinimumSize(100, 30);
    pushButtonmaca->setAutoDefault(false);
    layoutMaca->addWidget(pushButtonmaca);
    layoutMaca->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    MacAssocLayout->addLayout(layoutMaca);

    // The texts are set before sizing, so minimumSizeHint below already counts the translated
    // button text.
    languageChange();
    const int width = widgetkit::tableWindowWidth(
        tablemaca1,
        widgetkit::fitColumns(tablemaca1, {QStringLiteral("DDDDDDDDDDDD"), QStringLiteral("49710 days + 23:59:59"),
                                           QStringLiteral("255 dB")}),
        MacAssocLayout->contentsMargins());
    // The width is the fitted table width but never less than 364 pixels, and the height starts at
    // 511; both grow to the layout's minimum where that is larger.
    resize(QSize(std::max(364, width), 511).expandedTo(minimumSizeHint()));

    connect(pushButtonmaca, &QPushButton::clicked, this, &QWidget::close);
}

void MacAssoc::SetData(const unsigned char *entries)
{
    // entries must hold at least StationBytes readable bytes; showData reads only this copy, so
    // the caller's buffer may change afterwards.
    std::memcpy(stationData.data(), entries, monrec::StationBytes);
}

void MacAssoc::showData()
{
    const auto rows = monrec::stationRows(reinterpret_cast<const unsigned char *>(stationData.constData()));
    for (int row = 0; row < monrec::StationCount; ++row) {
        // Rows past the parsed station count get empty text, which clears what a longer earlier
        // list left there: with 5 stations before and 3 now, rows 3 and 4 are blanked.
        const bool used = row < rows.size();
        for (int column = 0; column < 3; ++column) {
            QString text;
            if (used)
                text = column == 0 ? rows[row].mac : column == 1 ? rows[row].time : rows[row].quality;
            QTableWidgetItem *item = tablemaca1->item(row, column);
            if (!item) {
                // A cell that never held text gets no item at all rather than an empty one.
                if (text.isEmpty())
                    continue;
                item = new QTableWidgetItem;
                tablemaca1->setItem(row, column, item);
            }
            item->setText(text);
        }
    }
}

void MacAssoc::languageChange()
{
    setWindowTitle(tr("Associated MACs"));
    tablemaca1->setHorizontalHeaderLabels({tr("MAC"), tr("Time Assoc"), tr("Quality")});
    pushButtonmaca->setText(tr("&Close"));
    pushButtonmaca->setShortcut(QKeySequence(tr("Alt+C")));
}

void MacAssoc::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
