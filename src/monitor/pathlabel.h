#pragma once

#include <QLabel>

class QFontMetrics;

// A label for a file path that never widens its window: a path too long for
// the room it has is shortened in the middle of its folders, so that the
// file name stays whole. text() keeps the whole path.
class PathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PathLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label shows at its present width.
    QString shownText() const;

    // path fitted into width pixels: whole when it fits, else the folders
    // elided in the middle and the file name kept.
    static QString fitted(const QString &path, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRoom() const;
};
