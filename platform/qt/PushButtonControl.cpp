/*
 * Wraps a push button: each clicked signal raises one click, and enabling passes straight to the
 * button.
 */
#include "PushButtonControl.h"

#include <QPushButton>

PushButtonControl::PushButtonControl(QPushButton *button)
    : m_button(button)
{
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { raiseClick(); });
}

void PushButtonControl::setEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}
