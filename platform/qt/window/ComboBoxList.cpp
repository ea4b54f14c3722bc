#include "ComboBoxList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QTimer>

ComboBoxList::ComboBoxList(QWidget *parent)
    : QComboBox(parent)
{
    // activated() fires once for each user choice, including the current entry
    // chosen again, and never for changes made in code; select() raises the
    // click for those itself.
    connect(this, &QComboBox::activated, this, [this] { raiseClick(); });
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBoxList::announceChoice);
}

void ComboBoxList::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // The widget announces its own focus only after this returns; the choice
    // must follow it, not precede it.
    QTimer::singleShot(0, this, &ComboBoxList::announceChoice);
}

void ComboBoxList::announceChoice()
{
    if (!hasFocus() || !QAccessible::isActive() || currentIndex() < 0)
        return;
    QAccessibleEvent event(view(), QAccessible::Focus);
    event.setChild(currentIndex());
    QAccessible::updateAccessibility(&event);
}
