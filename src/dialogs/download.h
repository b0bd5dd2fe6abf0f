#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QProgressBar;
class QVBoxLayout;

// Progress of one phase of the device search. The search shows it with
// show() and steps it with SetProg while it waits for replies.
class Download : public QDialog
{
    Q_OBJECT
public:
    explicit Download(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

public slots:
    // The bar shows now of from steps.
    virtual void SetProg(int now, int from);
    // Kept for callers that label the phase; the caption does that instead.
    virtual void SetText(const QString &labelik);

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *DownloadLayout = nullptr;
    QProgressBar *progressBarSC2 = nullptr;

private:
    QElapsedTimer m_lastPaint; // when SetProg last let the bar repaint
};
