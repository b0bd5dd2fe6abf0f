#pragma once

#include <QColor>
#include <QFrame>

// One of the monitor window's signal, noise and quality bars: a small sunken
// frame that paints its own bar inside its own contents, so that neither a
// resize nor a style with other margins can let one bar spill into the next.
class SignalBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int BarWidth = 188;
    static constexpr int BarHeight = 20;

    explicit SignalBar(QWidget *parent = nullptr);

    // Shows a bar of `length` pixels (0..180; an empty bar is one pixel wide).
    void setBar(int length, const QColor &colour);
    // Shows no bar.
    void clearBar();

    bool hasBar() const { return shown; }
    int length() const { return barLength; }
    QColor colour() const { return barColour; }
    // Where the bar is painted, in the frame's own coordinates.
    QRect barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool shown = false;
    int barLength = 0;
    QColor barColour;
};

// The colour of a bar of that length: hue-based when floating, else red,
// yellow or green.
QColor barColour(int length, bool floating);
