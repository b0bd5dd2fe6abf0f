#include "dialogs/messagedialog.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

#include "images/imagecollection.h"

namespace
{
// A layout keeps the size hints of its rows until it is activated; the
// sizes asked for below must already see the new text.
void invalidateTree(QLayoutItem *item)
{
    item->invalidate();
    if (QLayout *layout = item->layout()) {
        for (int i = 0; QLayoutItem *child = layout->itemAt(i); ++i)
            invalidateTree(child);
    }
}
} // namespace

MessageLabel::MessageLabel(QWidget *parent) : QLabel(parent) {}

void MessageLabel::setWidestLine(int pixels)
{
    widestLine = pixels;
    updateGeometry();
}

void MessageLabel::layOut(QTextDocument &document, int textWidth) const
{
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (rich)
        document.setHtml(text());
    else
        document.setPlainText(text());
    document.setTextWidth(textWidth);
}

int MessageLabel::naturalWidth() const
{
    QTextDocument document;
    layOut(document, -1);
    return int(std::ceil(document.idealWidth()));
}

int MessageLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextDocument document;
    layOut(document, qMax(1, width - margins.left() - margins.right()));
    return int(std::ceil(document.size().height())) + margins.top() + margins.bottom();
}

QSize MessageLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = qMin(naturalWidth(), widestLine) + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize MessageLabel::minimumSizeHint() const
{
    // No narrower than the window was sized for: every line stays whole.
    return sizeHint();
}

void MessageLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QTextDocument document;
    layOut(document, area.width());
    const qreal height = document.size().height();
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;

    QPainter painter(this);
    painter.translate(area.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(0, area.top() - top, area.width(), area.height());
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
}

MessageDialog::MessageDialog(QWidget *parent, const QString &name, const char *className, bool modal, const char *icon)
    : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QLatin1String(className) : name);
    setModal(modal);
    setWindowIcon(QIcon(images::pixmap(QLatin1String(icon))));
}

void MessageDialog::setMessageLabel(MessageLabel *label, const QSize &designed, Width width)
{
    messageLabel = label;
    designedSize = designed;
    widthRule = width;
}

int MessageDialog::widestWindow() const
{
    const QScreen *where = screen();
    if (!where)
        return QWIDGETSIZE_MAX;
    // Two thirds of the free area: a message that wide still reads as one,
    // and leaves room for the window frame, which is not known yet.
    return qMax(designedSize.width(), where->availableGeometry().width() * 2 / 3);
}

void MessageDialog::fitToText()
{
    // Before the first show fonts are not final until the form is polished.
    ensurePolished();
    messageLabel->setWidestLine(QWIDGETSIZE_MAX);
    invalidateTree(layout());
    int limit = widestWindow();
    if (widthRule == Width::Designed)
        limit = qMin(limit, designedSize.width());
    const int whole = sizeHint().width();
    if (whole > limit) {
        // The label gives up what the window cannot have; its text wraps.
        messageLabel->setWidestLine(qMax(messageLabel->minimumWidth(), messageLabel->naturalWidth() - (whole - limit)));
        invalidateTree(layout());
    }
    const int width = qMax(designedSize.width(), qMin(sizeHint().width(), widestWindow()));
    const int height = qMax(layout()->totalHeightForWidth(width), minimumSizeHint().height());
    // Never smaller than the text needs, so no line can be cut off.
    setMinimumSize(width, height);
    resize(width, qMax(designedSize.height(), height));
}

void MessageDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}
