#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Asks for a device's new address. The caller runs it with exec() and, on
// Accepted, takes the address with NewIP(); the datagram is the caller's.
class ChangeIP : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeIP(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

    // The typed address with its first octet in the top byte, or 0 after
    // telling the user the text is no address a single device can own
    // (0.0.0.0, 0.x.x.x, multicast, reserved and broadcast included).
    virtual std::uint32_t NewIP();
    virtual bool parseIp(const QString &text, unsigned char out[4]);

public slots:
    virtual void L1text(const QString &text);

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *ChangeIPLayout = nullptr;
    QVBoxLayout *layout286 = nullptr;
    QHBoxLayout *layout189 = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *lineEditOldIP = nullptr;
    QHBoxLayout *layout190 = nullptr;
    QLabel *textLabel2 = nullptr;
    QLineEdit *lineEditNewIP = nullptr;
    QHBoxLayout *layout185 = nullptr;
    QPushButton *pushButtonN1 = nullptr;
    QPushButton *pushButtonN2 = nullptr;
};
