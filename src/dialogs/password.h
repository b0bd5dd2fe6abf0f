#pragma once

#include <QDialog>
#include <QString>

class QEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// Asks for the device password: exec() gives 1 for "&Accept" (an empty field
// included), 0 otherwise; read GetPassword() only after 1.
class Password : public QDialog
{
    Q_OBJECT
public:
    explicit Password(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true);

    virtual QString GetPassword();

protected:
    void changeEvent(QEvent *event) override;

protected slots:
    virtual void languageChange();

public:
    QLabel *pixmapLabelPsw = nullptr;
    QLabel *textLabel3 = nullptr;
    QLineEdit *lineEditPasw = nullptr;
    QPushButton *pushButtonPswOk = nullptr;
    QPushButton *pushButtonPaswCan = nullptr;
    QVBoxLayout *PasswordLayout = nullptr;
    QHBoxLayout *layout146 = nullptr;
    QVBoxLayout *layout145 = nullptr;
    QHBoxLayout *layout118 = nullptr;
    QSpacerItem *spacer118 = nullptr;
};
