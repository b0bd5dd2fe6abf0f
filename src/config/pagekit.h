#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBox;
class QVBoxLayout;
class QWidget;

// Small building blocks shared by the pages of the configuration editor.
namespace editor
{
// A field a store refused: what to bring forward and what to say.
struct BadField
{
    QWidget *field = nullptr; // gets the focus; null leaves page and focus alone
    QString message;
    bool select = true;   // selects the text of a line edit
    bool openItem = true; // opens the tool-box item that holds the field
    int page = -1;        // a page to bring forward when no field names one
};
using Check = std::optional<BadField>;

inline Check refuse(QWidget *field, const QString &message, bool select = true)
{
    return BadField{field, message, select, true, -1};
}

// Refuses a text that holds a character Latin-1 cannot hold: the device
// would get a 0 byte in its place, which cuts a name short or zeroes a key.
// `field` names the field in the message.
Check refuseNonLatin1(QLineEdit *edit, const QString &field);

// 1 when the box or radio button is on, else 0.
std::uint8_t flag(const QAbstractButton *button);

// Radio buttons that stand for codes: the code of the last button that is
// on, or `current` when none is.
std::uint8_t radioCode(std::uint8_t current, std::initializer_list<std::pair<const QAbstractButton *, int>> buttons);

// Every text of the editor is looked up in the one translation context "TConf".
inline QString text(const char *source)
{
    return QCoreApplication::translate("TConf", source);
}

// The object name of a repeated widget: the base name for the first one,
// base + "_" + number for the others ("lineEditNet1", "lineEditNet1_2", ...).
QString numbered(const char *base, int number);

// The dotted-address mask of every IP field.
QString ipMask();

QLabel *makeLabel(QWidget *parent, const QString &name);
QCheckBox *makeCheckBox(QWidget *parent, const QString &name);
QPushButton *makeButton(QWidget *parent, const QString &name);
QLineEdit *makeLineEdit(QWidget *parent, const QString &name);
// A line edit wide enough for a whole dotted address; its mask comes with the texts.
QLineEdit *makeIpField(QWidget *parent, const QString &name);
// A line edit wide enough for the 12 hexadecimal digits of a MAC address.
QLineEdit *makeMacField(QWidget *parent, const QString &name);
QSpinBox *makeSpinBox(QWidget *parent, const QString &name, int minimum = 0, int maximum = 99, int value = 0,
                      int step = 1);
QGroupBox *makeGroupBox(QWidget *parent, const QString &name);
// A titled frame whose radio buttons exclude each other through their own
// QButtonGroup (the frame itself is only a frame).
QGroupBox *makeRadioGroup(QWidget *parent, const QString &name, QButtonGroup **group = nullptr);
QRadioButton *makeRadio(QGroupBox *box, const QString &name, bool checked = false);

// The layout of every page and tool-box item: vertical, margin 11, spacing 6.
QVBoxLayout *pageLayout(QWidget *page);
// A new tool-box item widget with that layout, owned by the tool box's page.
QWidget *makeItem(QWidget *owner, const QString &name, QVBoxLayout **layout);

// Lays the widgets out side by side inside box, followed by a stretch.
QHBoxLayout *rowLayout(QWidget *box, std::initializer_list<QWidget *> widgets);

// Fills a combo box with its items on the first call; later calls only
// retranslate the items it still has. Each item carries its position in
// texts as item data, so removing items never mixes up the codes.
void setComboItems(QComboBox *box, const QStringList &texts);

// Checks or unchecks a button. In an exclusive group the checked button
// cannot be unchecked directly, so exclusivity is lifted around the call:
// that is how a group ends up with no button checked.
void setButtonChecked(QAbstractButton *button, bool checked);

// The items of a tool box live in scroll areas, which hide their size from
// the window. Gives every item the width its widest item needs, so that no
// item scrolls sideways; an item taller than the room left scrolls up and down.
void fitToolBox(QToolBox *box);
} // namespace editor
