#include "ComboBoxList.h"

#include <QComboBox>

ComboBoxList::ComboBoxList(QComboBox *comboBox)
    : m_comboBox(comboBox)
{
    // activated() fires once for each user choice, including the current entry
    // chosen again, and never for changes made in code; select() raises the
    // click for those itself.
    QObject::connect(m_comboBox, &QComboBox::activated, m_comboBox, [this] { raiseClick(); });
}

void ComboBoxList::append(const std::string &text)
{
    m_comboBox->addItem(QString::fromStdString(text));
}

void ComboBoxList::clear()
{
    m_comboBox->clear();
}

int ComboBoxList::selectedIndex() const
{
    return m_comboBox->currentIndex();
}

void ComboBoxList::setEnabled(bool enabled)
{
    m_comboBox->setEnabled(enabled);
}

void ComboBoxList::select(int index)
{
    m_comboBox->setCurrentIndex(index);
}
