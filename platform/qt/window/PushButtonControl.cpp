#include "PushButtonControl.h"

PushButtonControl::PushButtonControl(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { raiseClick(); });
}
