/*
 * Sends screen readers a focus event for one view row, skipping negative rows and inactive
 * accessibility.
 */
#include "CurrentEntryAnnouncement.h"

#include <QAbstractItemView>
#include <QAccessible>

void announceCurrentEntry(QAbstractItemView *view, int row)
{
    if (!QAccessible::isActive() || row < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}
