/*
 * Forwards each list operation to the wrapped QListWidget, which it never deletes; the selected
 * index is the widget's current row, so -1 when none is current.
 */
#include "ListWidgetList.h"

#include <QListWidget>

ListWidgetList::ListWidgetList(QListWidget *listWidget)
    : m_listWidget(listWidget)
{
}

void ListWidgetList::append(const std::string &text)
{
    m_listWidget->addItem(QString::fromStdString(text));
}

void ListWidgetList::appendAll(const std::vector<std::string> &texts)
{
    // Collects every text first so the widget receives them in a single addItems call.
    QStringList items;
    items.reserve(qsizetype(texts.size()));
    for (const std::string &text : texts)
        items.append(QString::fromStdString(text));
    m_listWidget->addItems(items);
}

void ListWidgetList::clear()
{
    m_listWidget->clear();
}

int ListWidgetList::selectedIndex() const
{
    return m_listWidget->currentRow();
}

void ListWidgetList::setEnabled(bool enabled)
{
    m_listWidget->setEnabled(enabled);
}

void ListWidgetList::select(int index)
{
    // Makes the entry current and selected; a visible list scrolls to it.
    m_listWidget->setCurrentRow(index);
}
