/*
 * Makes push buttons the same way for every window: makeButton sets the name and picture, and
 * answerButton also fixes the size and the auto-default setting.
 */
#include "widgetkit/buttons.h"

#include <QIcon>
#include <QPushButton>

#include "images/imagecollection.h"

namespace widgetkit
{
QPushButton *makeButton(QWidget *parent, const QString &name, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    // A null icon leaves the button without a picture.
    if (icon)
        button->setIcon(QIcon(images::pixmap(QLatin1String(icon))));
    return button;
}

QPushButton *answerButton(QWidget *parent, const char *name, const char *icon, int minWidth, bool autoDefault)
{
    QPushButton *button = makeButton(parent, QLatin1String(name), icon);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width can grow past minWidth only through the minimum size, since the policy is fixed.
    button->setMinimumSize(minWidth, 30);
    button->setMaximumHeight(30);
    button->setAutoDefault(autoDefault);
    return button;
}
} // namespace widgetkit
