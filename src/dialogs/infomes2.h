#pragma once

#include <QString>

#include "dialogs/messagedialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// A rich-text information message: SetText(), then show(); never waits.
// Callers colour the text with font tags and break lines with <br>.
class InfoMes2 : public MessageDialog
{
    Q_OBJECT
public:
    explicit InfoMes2(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true);

public slots:
    virtual void SetText(const QString &rich_text);

protected slots:
    void languageChange() override;

public:
    QLabel *pixmapLabelIM1 = nullptr;
    MessageLabel *textLabelIM = nullptr;
    QPushButton *pushButtonIMOK = nullptr;
    QVBoxLayout *InfoMes2Layout = nullptr;
    QHBoxLayout *layout7 = nullptr;
    QSpacerItem *spacer7 = nullptr;
    QHBoxLayout *layout8 = nullptr;
    QSpacerItem *spacer8a = nullptr;
    QSpacerItem *spacer8b = nullptr;
};
