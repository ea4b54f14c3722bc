#pragma once

#include "platform/Control.h"

class QPushButton;

// A push button as the launcher's handlers see it: clicking it, with the
// mouse or with Space while it has the focus, raises one click.
class PushButtonControl : public Control
{
public:
    explicit PushButtonControl(QPushButton *button);

    void setEnabled(bool enabled) override;

private:
    QPushButton *m_button;
};
