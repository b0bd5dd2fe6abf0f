#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// A developer's dialog: the address and ports the main window talks to, and
// a file whose bytes replace the search and address-change requests.
class DebSettings : public QDialog
{
    Q_OBJECT
public:
    explicit DebSettings(QWidget *parent = nullptr, const QString &name = QString(), bool modal = false);

    // Port texts are hexadecimal; 0 when the text is no 16-bit hex number.
    virtual std::uint16_t getScanPort();
    virtual std::uint16_t getPassPort();
    // Seconds.
    virtual int getTimeout();
    // The address with its first octet in the top byte; 0 after telling the
    // user the text is no address.
    virtual std::uint32_t getSendIp();
    virtual bool parseIp(const QString &text, unsigned char out[4]);
    virtual bool isFromFile();
    // The last file chosen in any debug dialog of this run; empty when none
    // or when the choice was cancelled.
    virtual QString getDataFile();

public slots:
    virtual void getfiledialog();
    QString GetDatFile();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QVBoxLayout *DebSettingsLayout = nullptr;
    QHBoxLayout *layout152 = nullptr;
    QLabel *textLabelDW1 = nullptr;
    QLineEdit *lineEditDW1 = nullptr;
    QHBoxLayout *layout153 = nullptr;
    QLabel *textLabelDW2 = nullptr;
    QLineEdit *lineEditDW2 = nullptr;
    QHBoxLayout *layout154 = nullptr;
    QLabel *textLabelDW3 = nullptr;
    QLineEdit *lineEditDW3 = nullptr;
    QHBoxLayout *layout16 = nullptr;
    QLabel *textLabelDW4 = nullptr;
    QSpinBox *spinBoxDW1 = nullptr;
    QCheckBox *checkBoxDW1 = nullptr;
    QHBoxLayout *layout4 = nullptr;
    QPushButton *pushButtonDW1 = nullptr;
    QPushButton *pushButtonDW2 = nullptr;
};
