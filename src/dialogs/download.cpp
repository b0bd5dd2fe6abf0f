#include "dialogs/download.h"

#include <QEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include "images/imagecollection.h"

Download::Download(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("Download") : name);
    setModal(modal);
    setWindowIcon(images::pixmap(QStringLiteral("stock-eye-16.png")));

    DownloadLayout = new QVBoxLayout(this);
    DownloadLayout->setObjectName(QStringLiteral("DownloadLayout"));
    DownloadLayout->setContentsMargins(11, 11, 11, 11);
    DownloadLayout->setSpacing(6);

    progressBarSC2 = new QProgressBar(this);
    progressBarSC2->setObjectName(QStringLiteral("progressBarSC2"));
    progressBarSC2->setRange(0, 100);
    progressBarSC2->setValue(50);
    DownloadLayout->addWidget(progressBarSC2);

    languageChange();
    resize(QSize(238, 48).expandedTo(minimumSizeHint()));
}

void Download::SetProg(int now, int from)
{
    // The bar repaints at once on each visible step, the only way it shows
    // while the search blocks the event loop. Steps that come closer together
    // than the eye follows are painted with the next one instead.
    const bool paint = !m_lastPaint.isValid() || m_lastPaint.elapsed() >= 40;
    if (!paint)
        progressBarSC2->setUpdatesEnabled(false);
    progressBarSC2->setRange(0, from);
    progressBarSC2->setValue(now);
    if (paint)
        m_lastPaint.start();
    else
        progressBarSC2->setUpdatesEnabled(true);
}

void Download::SetText(const QString &labelik)
{
    Q_UNUSED(labelik)
}

void Download::languageChange()
{
    setWindowTitle(tr("Scaning..."));
}

void Download::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
