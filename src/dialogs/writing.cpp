/*
 * Shows a fixed-size progress window for a firmware upload: an icon and a message line above a
 * progress bar. The constructor lays these out, starts the bar at 50 of 100 and fills the caption
 * and message through languageChange. SetVersion replaces the message; UpdateBar sets the bar's
 * total and position from unsigned counts, clamped into the int range the bar takes.
 */
#include "dialogs/writing.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <climits>

#include "images/imagecollection.h"

namespace
{
// QProgressBar takes int, so larger unsigned counts clamp rather than wrap: 4294967295 becomes
// INT_MAX, not -1.
int toBarValue(unsigned int value)
{
    return value > unsigned(INT_MAX) ? INT_MAX : int(value);
}
} // namespace

Writing::Writing(QWidget *parent, const QString &name, bool modal) : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("Writing") : name);
    setModal(modal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowIcon(images::pixmap(QStringLiteral("Tarv.png")));

    WritingLayout = new QVBoxLayout(this);
    WritingLayout->setObjectName(QStringLiteral("WritingLayout"));
    WritingLayout->setContentsMargins(11, 11, 11, 11);
    WritingLayout->setSpacing(6);

    layout82 = new QHBoxLayout();
    layout82->setObjectName(QStringLiteral("layout82"));
    layout82->setSpacing(6);
    pixmapLabel1 = new QLabel(this);
    pixmapLabel1->setObjectName(QStringLiteral("pixmapLabel1"));
    pixmapLabel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The picture's own size, so the row keeps its shape while it is missing.
    pixmapLabel1->setFixedSize(48, 48);
    pixmapLabel1->setFrameShape(QFrame::NoFrame);
    pixmapLabel1->setPixmap(images::pixmap(QStringLiteral("info2.png")));
    pixmapLabel1->setScaledContents(true);
    layout82->addWidget(pixmapLabel1);
    textLabelWR2 = new QLabel(this);
    textLabelWR2->setObjectName(QStringLiteral("textLabelWR2"));
    layout82->addWidget(textLabelWR2);
    WritingLayout->addLayout(layout82);

    progressBarWF3 = new QProgressBar(this);
    progressBarWF3->setObjectName(QStringLiteral("progressBarWF3"));
    progressBarWF3->setRange(0, 100);
    // Half-full until the first UpdateBar call replaces range and value.
    progressBarWF3->setValue(50);
    WritingLayout->addWidget(progressBarWF3);

    languageChange();
    resize(QSize(297, 100).expandedTo(minimumSizeHint()));
}

void Writing::SetVersion(const QString &textik)
{
    textLabelWR2->setText(textik);
}

void Writing::UpdateBar(unsigned int progress, unsigned int steps)
{
    // The total goes first so that a position within the new total is taken; QProgressBar ignores
    // a value outside its current range, e.g. 150 of 200 set while the range is still 0..100. A
    // total of 0 gives a 0..0 range, which the bar shows as busy.
    progressBarWF3->setMaximum(toBarValue(steps));
    progressBarWF3->setValue(toBarValue(progress));
}

void Writing::languageChange()
{
    setWindowTitle(tr("Writing..."));
    // This overwrites whatever SetVersion put in the label, so a language change restores the
    // default message.
    textLabelWR2->setText(tr("Uploading new Firmware into Tarv device."));
}

void Writing::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
