#pragma once

#include "platform/Control.h"

#include <QPushButton>

// A push button as the launcher's handlers see it: clicking it, with the
// mouse or with Space or Enter while it has the focus, raises one click.
class PushButtonControl : public QPushButton, public Control
{
public:
    explicit PushButtonControl(const QString &text, QWidget *parent = nullptr);

    void setEnabled(bool enabled) override { QPushButton::setEnabled(enabled); }
};
