#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Where the user obtains a recovery sequence for a blocked device; shown in
// the recovery notice.
inline constexpr char RecoveryWebAddress[] = "www.example.com/tarv/recovery";

// Recovery of a device that blocked itself after three wrong passwords:
// shows its serial number and key code and takes the 32-character
// recovery sequence. exec() gives 1 for "Apply", 0 otherwise.
class BadPasw : public QDialog
{
    Q_OBJECT
public:
    explicit BadPasw(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

    // The typed sequence, without the mask's blanks.
    virtual QString GetSequence();

public slots:
    virtual void SetSerialNumber(const QString &sn, const QString &code);
    // Enables "Apply" exactly when all 32 characters are typed. (Named so as
    // not to hide QWidget::update.)
    virtual void updateApply();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *BadPaswLayout = nullptr;
    QHBoxLayout *layout43 = nullptr;
    QLabel *pixmapLabelRW1 = nullptr;
    QLabel *textLabelRW1 = nullptr;
    QHBoxLayout *layout20 = nullptr;
    QVBoxLayout *layout452 = nullptr;
    QLabel *textLabel3 = nullptr;
    QLabel *textLabel4 = nullptr;
    QVBoxLayout *layout19 = nullptr;
    QLabel *textLabelMWS = nullptr;
    QLineEdit *lineEditRW2 = nullptr;
    QVBoxLayout *layout40 = nullptr;
    QLabel *textLabelRW5 = nullptr;
    QLineEdit *lineEditRW11 = nullptr;
    QHBoxLayout *layout185 = nullptr;
    QPushButton *pushButtonRW1 = nullptr;
    QPushButton *pushButtonRW2 = nullptr;
};
