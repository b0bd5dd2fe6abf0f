#pragma once

#include <QDialog>
#include <QString>

#include "link/settingsrecord.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

// Edits the options of the settings file. It reads the file when it opens
// and writes the whole file on "&Apply"; the caller re-reads the file after
// an accepted exec() and (re)starts background logging from it.
class Preferences : public QDialog
{
    Q_OBJECT
public:
    // settingsFolder: where "tconf.ini" lies and where a relative log-file
    // name is made; the working directory when empty.
    explicit Preferences(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
                         const QString &settingsFolder = QString());

    // Settles the log-file name to store. False only for a name the settings
    // file cannot hold (the message is shown, nothing is stored).
    virtual bool checkLogName();

    // The name chosen in the folder button's file dialog: it becomes the
    // log-file name and is created empty when it does not exist yet.
    void useChosenFile(const QString &path);

public slots:
    virtual void ShowActual();
    virtual QString GetMonitorFile();
    virtual bool GetFileName();
    virtual void NewSettings();
    // Writes "tconf.ini" from the dialog's copy; false, with a message, when
    // it cannot be written (the old file is then left whole).
    virtual bool SaveConfig();
    virtual void actualize();

protected slots:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *event) override;

public:
    QGroupBox *groupBoxSE1 = nullptr;
    QCheckBox *checkBoxSE1 = nullptr;
    QLabel *textLabelSE1 = nullptr;
    QSpinBox *spinBoxSE1 = nullptr;
    QGroupBox *buttonGroupSE2 = nullptr;
    QRadioButton *radioButtonSE1 = nullptr;
    QRadioButton *radioButtonSE2 = nullptr;
    QGroupBox *groupBoxSE3 = nullptr;
    QCheckBox *checkBoxSE2 = nullptr;
    QGroupBox *buttonGroupSE4 = nullptr;
    QRadioButton *radioButtonSE3 = nullptr;
    QRadioButton *radioButtonSE4 = nullptr;
    QGroupBox *buttonGroupSE5 = nullptr;
    QRadioButton *radioButtonSE5 = nullptr;
    QRadioButton *radioButtonSE6 = nullptr;
    QLineEdit *lineEditSE1 = nullptr;
    QPushButton *pushButtonSE1 = nullptr;
    QPushButton *pushButtonSE2 = nullptr;
    QPushButton *pushButtonSE3 = nullptr;

private:
    void init();
    void showError(const QString &text, QWidget *parent);

    QVBoxLayout *PreferencesLayout = nullptr;
    QHBoxLayout *layout5 = nullptr;
    QHBoxLayout *layout4 = nullptr;
    QHBoxLayout *layout152 = nullptr;
    QHBoxLayout *layout185 = nullptr;

    // The dialog's own copy of the settings, refilled at every opening; the
    // table is written back exactly as it was read.
    SettingsRecord settings;
    QString settingsFolder;
    bool fileUnreadable = false; // the settings file exists but could not be read
};
