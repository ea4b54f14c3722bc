#pragma once

#include <functional>
#include <utility>

// A window control as the launcher's handlers see it: it can be enabled or
// disabled, and it raises a click event that one handler can listen to.
class Control
{
public:
    virtual ~Control() = default;

    virtual void setEnabled(bool enabled) = 0;

    void setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }

protected:
    // Called by the toolkit side when the user clicks or chooses.
    void raiseClick()
    {
        if (m_clickHandler)
            m_clickHandler();
    }

private:
    std::function<void()> m_clickHandler;
};
