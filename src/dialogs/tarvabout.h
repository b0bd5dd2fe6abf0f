#pragma once

#include <QString>
#include <QWidget>

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// The about box. The main window makes a new one each time, as its child:
//   auto *about = new TarvAbout(this, QStringLiteral("about"), Qt::Dialog, Qt::ApplicationModal);
//   about->show();
// OK only hides it; it is destroyed with its parent.
class TarvAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TarvAbout(QWidget *parent = nullptr, const QString &name = QString(),
                       Qt::WindowFlags fl = Qt::WindowFlags(), Qt::WindowModality modality = Qt::NonModal);

protected:
    void changeEvent(QEvent *event) override;
    // Enter and Escape close it, as OK does: a window, not a QDialog, gets
    // neither by itself.
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    virtual void languageChange();

private:
    // Room the window frame needs beside the caption's text.
    static constexpr int TitleFrameExtra = 150;
    int titleWidth() const;

public:
    QLabel *textLabel7 = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QVBoxLayout *TarvAboutLayout = nullptr;
    QHBoxLayout *layout115 = nullptr;
    QSpacerItem *spacer115a = nullptr;
    QSpacerItem *spacer115b = nullptr;
};
