#pragma once

#include <QDialog>
#include <QString>

class QEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// A rich-text information message: SetText(), then show(); never waits.
// Callers colour the text with font tags and break lines with <br>.
class InfoMes2 : public QDialog
{
    Q_OBJECT
public:
    explicit InfoMes2(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true);

public slots:
    virtual void SetText(const QString &rich_text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitToText();

protected slots:
    virtual void languageChange();

public:
    QLabel *pixmapLabelIM1 = nullptr;
    QLabel *textLabelIM = nullptr;
    QPushButton *pushButtonIMOK = nullptr;
    QVBoxLayout *InfoMes2Layout = nullptr;
    QHBoxLayout *layout7 = nullptr;
    QSpacerItem *spacer7 = nullptr;
    QHBoxLayout *layout8 = nullptr;
    QSpacerItem *spacer8a = nullptr;
    QSpacerItem *spacer8b = nullptr;
};
