#include "PushButtonControl.h"

PushButtonControl::PushButtonControl(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { raiseClick(); });
}

void PushButtonControl::setEnabled(bool enabled)
{
    QPushButton::setEnabled(enabled);
}
