#pragma once

#include <QColor>
#include <QString>

#include "dialogs/messagedialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// A yes/no question: showText(), then exec(); 1 is "&Yes", 0 is "&No" or the
// window closed any other way. Enter answers nothing, so a stray key press
// never confirms an overwrite or an upload. The text is plain text.
class InfoMessage : public MessageDialog
{
    Q_OBJECT
public:
    explicit InfoMessage(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true);

public slots:
    virtual void showText(const QString &aText, const QColor &aColor);

protected slots:
    void languageChange() override;

public:
    QLabel *pixmapLabelInfo = nullptr;
    MessageLabel *textLabel6 = nullptr;
    QPushButton *pushButtonInf1 = nullptr;
    QPushButton *pushButtonInf2 = nullptr;
    QVBoxLayout *InfoMessageLayout = nullptr;
    QHBoxLayout *layout112 = nullptr;
    QSpacerItem *spacer112 = nullptr;
    QHBoxLayout *layout185 = nullptr;
    QSpacerItem *spacer185a = nullptr;
    QSpacerItem *spacer185b = nullptr;
    QSpacerItem *spacer185c = nullptr;
};
