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

// Asks for the device's current password and a new one, typed twice. The
// new password takes effect with the next configuration write.
class NewPas : public QDialog
{
    Q_OBJECT
public:
    explicit NewPas(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

    virtual void SetOldPassword(const QString &password);
    virtual QString GetNewPassword();

public slots:
    // Accepts when the old password matches and both new ones agree;
    // otherwise says why and stays open.
    virtual bool check();

protected:
    void changeEvent(QEvent *event) override;

protected slots:
    virtual void languageChange();

public:
    QVBoxLayout *NewPasLayout = nullptr;
    QVBoxLayout *layout2 = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *lineEditNP1 = nullptr;
    QLabel *textLabel2 = nullptr;
    QLineEdit *lineEditNP2 = nullptr;
    QLineEdit *lineEditNP3 = nullptr;
    QHBoxLayout *layout147 = nullptr;
    QPushButton *pushButtonNP1 = nullptr;
    QSpacerItem *spacer147 = nullptr;
    QPushButton *pushButtonNP2 = nullptr;

private:
    QString oldPassword;
    QString newPassword;
};
