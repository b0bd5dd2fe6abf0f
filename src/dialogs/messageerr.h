#pragma once

#include <QColor>
#include <QString>

#include "dialogs/messagedialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// Error or notice in a caller-chosen colour; shown with show(), never waits.
// The text is shown as plain text: it often carries file names and device
// data, which must never be taken for markup.
class MessageErr : public MessageDialog
{
    Q_OBJECT
public:
    explicit MessageErr(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true);

public slots:
    virtual void ShowText(const QString &aText, const QColor &aColor);

protected slots:
    void languageChange() override;

public:
    QLabel *pixmapLabelMeEr2 = nullptr;
    MessageLabel *textLabelMeEr = nullptr;
    QPushButton *pushButtonMeEr = nullptr;
    QVBoxLayout *MessageErrLayout = nullptr;
    QHBoxLayout *layoutMeEr115 = nullptr;
    QSpacerItem *spacerMeEr = nullptr;
    QHBoxLayout *layoutMeEr144 = nullptr;
    QSpacerItem *spacerMeEr144a = nullptr;
    QSpacerItem *spacerMeEr144b = nullptr;
};
