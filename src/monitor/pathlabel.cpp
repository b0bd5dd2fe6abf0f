#include "monitor/pathlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace
{
// The room the label asks for at least, in average characters: enough for
// a file name of ordinary length behind the ellipsis.
constexpr int MinimumChars = 16;
} // namespace

PathLabel::PathLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize PathLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    const int width = fontMetrics().averageCharWidth() * MinimumChars + contentsMargins().left() +
                      contentsMargins().right() + 2 * margin();
    return {std::min(hint.width(), width), hint.height()};
}

QRect PathLabel::textRoom() const
{
    const int side = margin() + std::max(indent(), 0);
    return contentsRect().adjusted(side, margin(), -side, -margin());
}

QString PathLabel::shownText() const
{
    return fitted(text(), fontMetrics(), textRoom().width());
}

QString PathLabel::fitted(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString name = path.mid(cut);
    const QString folders = path.left(cut);
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(name);
    if (cut > 0 && room >= metrics.horizontalAdvance(ellipsis)) {
        const QString shown = metrics.elidedText(folders, Qt::ElideMiddle, room);
        if (!shown.isEmpty())
            return shown + name;
    }
    // Not even the name fits: its end, which tells one log from the next.
    return metrics.elidedText(path, Qt::ElideLeft, width);
}

void PathLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, textRoom(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
