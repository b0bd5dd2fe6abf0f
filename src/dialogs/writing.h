#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// Progress of a firmware upload. It has no buttons: closing the window is
// how the user cancels, and the upload notices it by finding it hidden.
class Writing : public QDialog
{
    Q_OBJECT
public:
    explicit Writing(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

public slots:
    // Rich text; lines are separated with <br>.
    virtual void SetVersion(const QString &textik);
    // A progress above the total leaves the bar as it was.
    virtual void UpdateBar(unsigned int progress, unsigned int steps);

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *WritingLayout = nullptr;
    QHBoxLayout *layout82 = nullptr;
    QLabel *pixmapLabel1 = nullptr;
    QLabel *textLabelWR2 = nullptr;
    QProgressBar *progressBarWF3 = nullptr;
};
