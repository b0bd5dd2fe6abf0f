/*
 * A settings dialog for background monitoring, visual monitoring and the monitor log file. All its
 * steps share one SettingsRecord, settings. The constructor builds three groups plus Apply and
 * Cancel, then init reads the file in settingsFolder into settings, or defaults when it cannot.
 * init also records whether the file was unreadable, shows the values and enables the controls
 * that apply. Apply runs NewSettings: it copies the controls into settings, checks the log name,
 * writes the file and accepts only when both steps succeed. The folder button picks a log file
 * through GetFileName and useChosenFile.
 */
#include "dialogs/preferences.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/messageerr.h"
#include "images/imagecollection.h"
#include "link/safefile.h"
#include "widgetkit/buttons.h"

namespace
{

// Sets the object name and returns the same pointer, so creating and naming a widget fit in one
// expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The file is made empty and closed at once; an existing file is never
// truncated by this.
bool createEmpty(const QString &path)
{
    QFile file;
    // NewOnly asks for a file that does not exist yet. The QFile closes when it goes out of scope,
    // leaving the new file empty.
    return openRegularFile(file, path, QIODevice::WriteOnly | QIODevice::NewOnly);
}
} // namespace

Preferences::Preferences(QWidget *parent, const QString &name, bool modal, const QString &settingsFolder_)
    : QDialog(parent), settingsFolder(settingsFolder_)
{
    setObjectName(name.isEmpty() ? QStringLiteral("Preferences") : name);
    setModal(modal);
    setWindowIcon(images::pixmap(QStringLiteral("exec.png")));

    PreferencesLayout = named(new QVBoxLayout(this), "PreferencesLayout");
    PreferencesLayout->setContentsMargins(11, 11, 11, 11);
    PreferencesLayout->setSpacing(6);

    // Background monitoring: the switch above the interval and its unit.
    groupBoxSE1 = named(new QGroupBox(this), "groupBoxSE1");
    auto *groupBoxSE1Layout = new QVBoxLayout(groupBoxSE1);
    groupBoxSE1Layout->setSpacing(6);
    checkBoxSE1 = named(new QCheckBox(groupBoxSE1), "checkBoxSE1");
    groupBoxSE1Layout->addWidget(checkBoxSE1);
    layout5 = named(new QHBoxLayout(), "layout5");
    layout5->setSpacing(6);
    textLabelSE1 = named(new QLabel(groupBoxSE1), "textLabelSE1");
    spinBoxSE1 = named(new QSpinBox(groupBoxSE1), "spinBoxSE1");
    // Together with the unit buttons this allows anything from 1 s to 360 min.
    spinBoxSE1->setRange(1, 360);
    // Each pair of radio buttons sits in its own group box. Radio buttons exclude each other among
    // siblings of one parent, so without the boxes all six would form one exclusive set.
    buttonGroupSE2 = named(new QGroupBox(groupBoxSE1), "buttonGroupSE2");
    buttonGroupSE2->setFlat(true);
    // No border, margin or padding, so the unit choice looks like part of the interval row.
    buttonGroupSE2->setStyleSheet(QStringLiteral("QGroupBox#buttonGroupSE2 { border: none; margin: 0; padding: 0; }"));
    auto *unitLayout = new QVBoxLayout(buttonGroupSE2);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->setSpacing(0);
    radioButtonSE1 = named(new QRadioButton(buttonGroupSE2), "radioButtonSE1");
    radioButtonSE2 = named(new QRadioButton(buttonGroupSE2), "radioButtonSE2");
    unitLayout->addWidget(radioButtonSE1);
    unitLayout->addWidget(radioButtonSE2);
    layout5->addWidget(textLabelSE1);
    layout5->addWidget(spinBoxSE1);
    layout5->addWidget(buttonGroupSE2);
    layout5->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    groupBoxSE1Layout->addLayout(layout5);
    PreferencesLayout->addWidget(groupBoxSE1);

    // Visual monitoring: the log-file switch and the colouring of the bars.
    groupBoxSE3 = named(new QGroupBox(this), "groupBoxSE3");
    auto *groupBoxSE3Layout = new QVBoxLayout(groupBoxSE3);
    groupBoxSE3Layout->setSpacing(6);
    checkBoxSE2 = named(new QCheckBox(groupBoxSE3), "checkBoxSE2");
    groupBoxSE3Layout->addWidget(checkBoxSE2);
    groupBoxSE3Layout->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
    buttonGroupSE4 = named(new QGroupBox(groupBoxSE3), "buttonGroupSE4");
    auto *colourLayout = new QHBoxLayout(buttonGroupSE4);
    colourLayout->setSpacing(6);
    radioButtonSE3 = named(new QRadioButton(buttonGroupSE4), "radioButtonSE3");
    radioButtonSE4 = named(new QRadioButton(buttonGroupSE4), "radioButtonSE4");
    colourLayout->addWidget(radioButtonSE3);
    colourLayout->addWidget(radioButtonSE4);
    groupBoxSE3Layout->addWidget(buttonGroupSE4);
    PreferencesLayout->addWidget(groupBoxSE3);

    // Log file: append or rewrite at start, and its name.
    buttonGroupSE5 = named(new QGroupBox(this), "buttonGroupSE5");
    auto *logLayout = new QVBoxLayout(buttonGroupSE5);
    logLayout->setSpacing(6);
    layout4 = named(new QHBoxLayout(), "layout4");
    layout4->setSpacing(6);
    radioButtonSE5 = named(new QRadioButton(buttonGroupSE5), "radioButtonSE5");
    radioButtonSE6 = named(new QRadioButton(buttonGroupSE5), "radioButtonSE6");
    layout4->addWidget(radioButtonSE5);
    layout4->addWidget(radioButtonSE6);
    layout4->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    logLayout->addLayout(layout4);
    layout152 = named(new QHBoxLayout(), "layout152");
    layout152->setSpacing(6);
    lineEditSE1 = named(new QLineEdit(buttonGroupSE5), "lineEditSE1");
    // A placeholder only: init's ShowActual puts the stored name in the field.
    lineEditSE1->setText(QStringLiteral("monitor.log"));
    pushButtonSE1 = widgetkit::makeButton(buttonGroupSE5, QStringLiteral("pushButtonSE1"), "folder.png");
    pushButtonSE1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pushButtonSE1->setFixedSize(32, 32);
    // With autoDefault off, Enter while this button has focus goes to the dialog's default button
    // instead of opening the file chooser.
    pushButtonSE1->setAutoDefault(false);
    layout152->addWidget(lineEditSE1);
    layout152->addWidget(pushButtonSE1);
    logLayout->addLayout(layout152);
    PreferencesLayout->addWidget(buttonGroupSE5);

    PreferencesLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    layout185 = named(new QHBoxLayout(), "layout185");
    layout185->setSpacing(6);
    pushButtonSE2 = widgetkit::answerButton(this, "pushButtonSE2", "start.png");
    pushButtonSE3 = widgetkit::answerButton(this, "pushButtonSE3", "stop.png");
    layout185->addWidget(pushButtonSE2);
    layout185->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout185->addWidget(pushButtonSE3);
    PreferencesLayout->addLayout(layout185);

    languageChange();
    // Starts at 265×431 but grows where the translated contents need more room.
    resize(QSize(265, 431).expandedTo(minimumSizeHint()));

    connect(pushButtonSE3, &QPushButton::clicked, this, &Preferences::reject);
    connect(pushButtonSE2, &QPushButton::clicked, this, &Preferences::NewSettings);
    connect(pushButtonSE1, &QPushButton::clicked, this, &Preferences::GetFileName);
    // clicked, not toggled, so only user clicks run actualize. init calls actualize itself after
    // ShowActual has set the boxes.
    connect(checkBoxSE1, &QCheckBox::clicked, this, &Preferences::actualize);
    connect(checkBoxSE2, &QCheckBox::clicked, this, &Preferences::actualize);

    // Runs last, once every widget exists and the signals are connected.
    init();
}

void Preferences::languageChange()
{
    setWindowTitle(tr("Settings"));
    groupBoxSE1->setTitle(tr("Background monitoring"));
    checkBoxSE1->setText(tr("Enable"));
    textLabelSE1->setText(tr("Save data each"));
    radioButtonSE1->setText(tr("s"));
    radioButtonSE2->setText(tr("min"));
    groupBoxSE3->setTitle(tr("Visual monitoring"));
    checkBoxSE2->setText(tr("Use log file"));
    buttonGroupSE4->setTitle(tr("Signal bars color:"));
    radioButtonSE3->setText(tr("Fixed"));
    radioButtonSE4->setText(tr("Floating"));
    buttonGroupSE5->setTitle(tr("Log file"));
    radioButtonSE5->setText(tr("Append"));
    radioButtonSE6->setText(tr("Rewrite"));
    pushButtonSE2->setText(tr("&Apply"));
    pushButtonSE2->setShortcut(QKeySequence(tr("Alt+A")));
    pushButtonSE3->setText(tr("&Cancel"));
    pushButtonSE3->setShortcut(QKeySequence(tr("Alt+C")));
}

void Preferences::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChange();
    QDialog::changeEvent(event);
}

void Preferences::init()
{
    // A file too short to hold the options counts as missing, as it does for
    // the main window.
    const QString path = settingsFilePath(settingsFolder);
    // Recorded before reading, so SaveConfig can refuse to write over a file it could not read,
    // even when defaults are shown.
    fileUnreadable = settingsFileUnreadable(path);
    if (!readSettingsFile(path, settings))
        settings = SettingsRecord::preferencesDefaults();
    ShowActual();
    actualize();
}

void Preferences::ShowActual()
{
    // These two flags count as on only when they are exactly 1, so a stored 2 shows unchecked. The
    // flags below count any nonzero value as on.
    checkBoxSE1->setChecked(settings.bgMonitoring == 1);
    checkBoxSE2->setChecked(settings.useLogFile == 1);
    (settings.saveUnitMinutes != 0 ? radioButtonSE2 : radioButtonSE1)->setChecked(true);
    (settings.floatingColours != 0 ? radioButtonSE4 : radioButtonSE3)->setChecked(true);
    (settings.rewriteLog != 0 ? radioButtonSE6 : radioButtonSE5)->setChecked(true);
    // QSpinBox clamps into 1..360, so a stored 0 shows as 1.
    spinBoxSE1->setValue(settings.saveInterval);
    lineEditSE1->setText(settings.logFileName);
}

void Preferences::actualize()
{
    const bool background = checkBoxSE1->isChecked();
    // The log controls stay enabled when either box is checked, matching checkLogName, which drops
    // the name only when both are clear.
    const bool logging = background || checkBoxSE2->isChecked();
    spinBoxSE1->setEnabled(background);
    radioButtonSE1->setEnabled(background);
    radioButtonSE2->setEnabled(background);
    radioButtonSE5->setEnabled(logging);
    radioButtonSE6->setEnabled(logging);
    lineEditSE1->setEnabled(logging);
    pushButtonSE1->setEnabled(logging);
}

QString Preferences::GetMonitorFile()
{
    // Returns the stored name, not the field. A name typed but not applied is not reported.
    return settings.logFileName;
}

void Preferences::showError(const QString &text, QWidget *parent)
{
    // Created on the heap with delete-on-close, so OK both closes and frees it.
    auto *message = new MessageErr(parent, QStringLiteral("mes"), true);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->ShowText(text, QColor(180, 30, 30));
    message->show();
}

bool Preferences::checkLogName()
{
    if (!checkBoxSE1->isChecked() && !checkBoxSE2->isChecked()) {
        // Neither monitoring mode uses a log, so no stale name is kept in the settings.
        settings.logFileName.clear();
        return true;
    }
    const QString name = lineEditSE1->text();
    if (!fitsLogFileName(name)) {
        // Stored as it stands, the name would come back as a different one.
        showError(tr("You entered wrong filename. \nThe name may have at most 255 Latin-1 characters."), this);
        return false;
    }
    // The log is only ever a regular file of its own: never the settings
    // file or a scan table, which records appended at start would destroy.
    const QString path = logFilePath(settingsFolder, name);
    // A name is taken only when its path is a usable log and the file either exists already or
    // could be created empty now.
    if (usableLogFile(path, settingsFilePath(settingsFolder)) && (QFileInfo::exists(path) || createEmpty(path))) {
        settings.logFileName = name;
        return true;
    }
    // The dialog closes right after this message; parented to the dialog's
    // own parent, the message stays on screen once the dialog is gone.
    showError(tr("You entered wrong filename. \nDefault filename is used."), parentWidget() ? parentWidget() : this);
    // Still returns true, so the save goes on with the default name. A malformed name returns
    // false instead and keeps the dialog open.
    settings.logFileName = settingsfile::defaultLogName();
    lineEditSE1->setText(settingsfile::defaultLogName());
    return true;
}

void Preferences::NewSettings()
{
    // Every control is copied into settings first. If a check below fails, the dialog stays open
    // and the next Apply copies them again.
    settings.bgMonitoring = checkBoxSE1->isChecked() ? 1 : 0;
    settings.useLogFile = checkBoxSE2->isChecked() ? 1 : 0;
    settings.saveInterval = static_cast<std::uint16_t>(spinBoxSE1->value());
    settings.saveUnitMinutes = radioButtonSE2->isChecked() ? 1 : 0;
    settings.floatingColours = radioButtonSE4->isChecked() ? 1 : 0;
    settings.rewriteLog = radioButtonSE6->isChecked() ? 1 : 0;
    if (!checkLogName())
        return;
    if (!SaveConfig())
        return;
    // Closes with an accepted result only after the name check and the write have both succeeded.
    accept();
}

bool Preferences::SaveConfig()
{
    if (!checkLogName())
        return false;
    const QString path = settingsFilePath(settingsFolder);
    // A file that could not be read keeps its table and name: nothing is
    // written over it with values it never held.
    if (fileUnreadable || !writeSettingsFile(path, settings)) {
        showError(tr("File ") + path + tr("\n can't be written."), this);
        return false;
    }
    return true;
}

bool Preferences::GetFileName()
{
    QFileDialog dialog(this, tr("Choose new log filename."),
                       settingsFolder.isEmpty() ? QDir::currentPath() : settingsFolder, tr("Log   (*.log);;All   (*)"));
    dialog.setObjectName(QStringLiteral("Save file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing log appends to it; nothing is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // value(0) gives an empty string when nothing was selected, which the next check turns into
    // false.
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return false;
    useChosenFile(chosen);
    return true;
}

void Preferences::useChosenFile(const QString &path)
{
    // The full chosen path is stored and shown, not just a file name. It is checked only when
    // Apply runs checkLogName on the field.
    settings.logFileName = path;
    if (!QFileInfo::exists(path))
        createEmpty(path);
    lineEditSE1->setText(path);
}
