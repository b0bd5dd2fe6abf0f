/*
 * Implements the editor's shared helpers. Factories create named widgets with the editor's
 * standard margins, spacing and minimum widths. Converters turn check and radio states into stored
 * bytes. Further tools retranslate combo boxes, uncheck exclusive radio buttons and size tool
 * boxes. Pages call the factories while building, call setComboItems and ipMask from their
 * languageChange, and call flag, radioCode and refuseNonLatin1 while storing into a record.
 */
#include "config/pagekit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

#include "config/core/configfields.h"
#include "widgetkit/buttons.h"
#include "widgetkit/fieldwidth.h"

namespace editor
{
namespace
{
// Room the editor's fields keep around their sample text for the frame and
// inner margins.
constexpr int FieldRoom = 14;
} // namespace

// firstNonLatin1 finding no such character is the pass case. Otherwise the refusal focuses and
// selects this field and quotes the first character that does not fit.
Check refuseNonLatin1(QLineEdit *edit, const QString &field)
{
    const QString character = firstNonLatin1(edit->text());
    if (character.isEmpty())
        return std::nullopt;
    return refuse(
        edit,
        text("%1 can't hold the character \"%2\".\nOnly Latin-1 characters can be stored.").arg(field, character));
}

std::uint8_t flag(const QAbstractButton *button)
{
    return button->isChecked() ? 1 : 0;
}

// The loop never stops early, so a later checked button wins over an earlier one. Example: with
// {A,0},{B,1}, current 2 and neither button checked, the result is 2, so a code no button stands
// for survives a store unchanged.
std::uint8_t radioCode(std::uint8_t current, std::initializer_list<std::pair<const QAbstractButton *, int>> buttons)
{
    std::uint8_t code = current;
    for (const auto &button : buttons)
        if (button.first->isChecked())
            code = static_cast<std::uint8_t>(button.second);
    return code;
}

QString numbered(const char *base, int number)
{
    const QString name = QLatin1String(base);
    return number == 1 ? name : name + QLatin1Char('_') + QString::number(number);
}

QString ipMask()
{
    // In a line edit mask, each 0 permits but does not require a digit, and the "; " part makes
    // unfilled positions show as spaces.
    return QStringLiteral("000.000.000.000; ");
}

QLabel *makeLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QPushButton *makeButton(QWidget *parent, const QString &name)
{
    return widgetkit::makeButton(parent, name);
}

QLineEdit *makeLineEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *makeIpField(QWidget *parent, const QString &name)
{
    QLineEdit *edit = makeLineEdit(parent, name);
    // The minimum width is derived from a full dotted address and FieldRoom, so the field is sized
    // for the longest address in the current font.
    edit->setMinimumWidth(widgetkit::sampleFieldWidth(edit, QStringLiteral("000.000.000.000"), FieldRoom));
    return edit;
}

QLineEdit *makeMacField(QWidget *parent, const QString &name)
{
    QLineEdit *edit = makeLineEdit(parent, name);
    edit->setMinimumWidth(widgetkit::sampleFieldWidth(edit, QStringLiteral("DDDDDDDDDDDD"), FieldRoom));
    return edit;
}

QSpinBox *makeSpinBox(QWidget *parent, const QString &name, int minimum, int maximum, int value, int step)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The range is set before the value. Otherwise a value above the spin box's default maximum of
    // 99, such as 100, would be clamped before the new range applied.
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

QGroupBox *makeGroupBox(QWidget *parent, const QString &name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(name);
    return box;
}

QGroupBox *makeRadioGroup(QWidget *parent, const QString &name, QButtonGroup **group)
{
    QGroupBox *box = makeGroupBox(parent, name);
    // The button group is a child of the frame, which is how makeRadio finds it again. It is
    // deleted together with the frame.
    auto *buttons = new QButtonGroup(box);
    buttons->setExclusive(true);
    if (group)
        *group = buttons;
    return box;
}

QRadioButton *makeRadio(QGroupBox *box, const QString &name, bool checked)
{
    auto *radio = new QRadioButton(box);
    radio->setObjectName(name);
    // Only a direct child group is searched. A radio in a plain frame from makeGroupBox joins no
    // group and relies on Qt's auto-exclusivity among sibling radio buttons.
    if (auto *buttons = box->findChild<QButtonGroup *>(QString(), Qt::FindDirectChildrenOnly))
        buttons->addButton(radio);
    // The radio is checked after joining the group, so checking it unchecks whichever radio in the
    // group was checked before.
    radio->setChecked(checked);
    return radio;
}

QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    return layout;
}

QWidget *makeItem(QWidget *owner, const QString &name, QVBoxLayout **layout)
{
    auto *item = new QWidget(owner);
    item->setObjectName(name);
    *layout = pageLayout(item);
    return item;
}

QHBoxLayout *rowLayout(QWidget *box, std::initializer_list<QWidget *> widgets)
{
    // The row becomes box's own top-level layout, so box must not have a layout yet.
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(11, 4, 11, 4);
    row->setSpacing(12);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

void setComboItems(QComboBox *box, const QStringList &texts)
{
    // On the first call, item i gets code i as data. Later calls map each item's code back into
    // texts. Example: with three items, after the item coded 1 is removed, the remaining items
    // coded 0 and 2 still get texts 0 and 2. An item whose code is outside texts keeps its old
    // text.
    if (box->count() == 0) {
        for (int code = 0; code < texts.size(); ++code)
            box->addItem(texts.at(code), code);
        return;
    }
    for (int i = 0; i < box->count(); ++i) {
        const int code = box->itemData(i).toInt();
        if (code >= 0 && code < texts.size())
            box->setItemText(i, texts.at(code));
    }
}

void setButtonChecked(QAbstractButton *button, bool checked)
{
    QButtonGroup *group = button->group();
    const bool exclusive = group && group->exclusive();
    // Only unchecking inside an exclusive group needs exclusivity lifted. Checking a button still
    // unchecks its sibling through the group as usual.
    if (exclusive && !checked)
        group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        group->setExclusive(true);
}

void fitToolBox(QToolBox *box)
{
    // Before the window is first shown, nested layouts may still hold sizes
    // cached before the texts were set; drop them before asking.
    box->ensurePolished();
    // Every layout under the box, nested ones included, is invalidated so the size hints read
    // below are computed afresh.
    const QList<QLayout *> layouts = box->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
    int width = 0;
    // The width is taken over all items, not just the current one, so switching items never
    // changes the window's width.
    for (int i = 0; i < box->count(); ++i)
        width = std::max(width, box->widget(i)->minimumSizeHint().width());
    for (int i = 0; i < box->count(); ++i) {
        // An item sits in a scroll area's viewport, so its parent is the viewport and its
        // grandparent is the area. An item without that nesting is skipped.
        QWidget *viewport = box->widget(i)->parentWidget();
        auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
        if (!area)
            continue;
        // Width for the widest item and a vertical scroll bar beside it, so
        // that no item ever scrolls sideways. The height is left free: a tall
        // item scrolls rather than making the window too tall for a laptop screen.
        area->setMinimumSize(width + area->verticalScrollBar()->sizeHint().width(), 0);
    }
}
} // namespace editor
