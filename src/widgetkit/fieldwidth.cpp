#include "widgetkit/fieldwidth.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>

#include <algorithm>

namespace widgetkit
{
int addressFieldWidth(const QLineEdit *edit, int least)
{
    const QFontMetrics metrics(edit->font());
    // Whole-pixel advances of single characters round each one; in a large
    // font twelve rounded-down digits fall short of the text as drawn.
    const QFontMetricsF exact(edit->font());
    int digit = 0;
    qreal exactDigit = 0;
    for (char c = '0'; c <= '9'; ++c) {
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
        exactDigit = std::max(exactDigit, exact.horizontalAdvance(QLatin1Char(c)));
    }
    const int text = std::max(12 * digit + 3 * metrics.horizontalAdvance(QLatin1Char('.')),
                              qCeil(12 * exactDigit + 3 * exact.horizontalAdvance(QLatin1Char('.'))));
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QMargins textMargins = edit->textMargins();
    // QLineEdit keeps 2 pixels on each side of the text and one for the
    // cursor's own column.
    const int inner = text + 2 * 2 + 1 + edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit) +
                      textMargins.left() + textMargins.right();
    const int width =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), edit).width();
    return std::max(least, width);
}

int sampleFieldWidth(const QLineEdit *edit, const QString &sample, int room)
{
    return edit->fontMetrics().horizontalAdvance(sample) + room;
}
} // namespace widgetkit
