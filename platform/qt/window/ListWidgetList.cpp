#include "ListWidgetList.h"

#include <QAccessible>
#include <QTimer>

ListWidgetList::ListWidgetList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // All entries are one line of text: sparing Qt from measuring each of
    // them makes refilling the list several times faster.
    setUniformItemSizes(true);
}

void ListWidgetList::appendAll(const std::vector<std::string> &texts)
{
    QStringList items;
    items.reserve(qsizetype(texts.size()));
    for (const std::string &text : texts)
        items.append(QString::fromStdString(text));
    addItems(items);
}

void ListWidgetList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListWidget's own override is what announces the new entry.
    if (hasFocus())
        QListWidget::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void ListWidgetList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // The widget announces its own focus only after this returns; the entry
    // must follow it, not precede it.
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus() || !QAccessible::isActive() || currentRow() < 0)
            return;
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(currentRow());
        QAccessible::updateAccessibility(&event);
    });
}
