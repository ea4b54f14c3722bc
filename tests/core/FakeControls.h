#pragma once

#include "platform/Control.h"
#include "platform/ListControl.h"

#include <string>
#include <vector>

// Records everything that happens to the fake controls and services, in
// order, so that tests can check what came first.
using EventLog = std::vector<std::string>;

class FakeList : public ListControl
{
public:
    FakeList(std::string name, EventLog &log) : m_name(std::move(name)), m_log(log) {}

    void append(const std::string &text) override { entries.push_back(text); }
    void clear() override
    {
        entries.clear();
        selected = -1;
        m_log.push_back(m_name + " cleared");
    }
    int selectedIndex() const override { return selected; }
    void setEnabled(bool on) override
    {
        enabled = on;
        m_log.push_back(m_name + (on ? " enabled" : " disabled"));
    }

    // What a user's choice of an entry does.
    void choose(int index)
    {
        selected = index;
        raiseClick();
    }

    std::vector<std::string> entries;
    int selected = -1;
    bool enabled = true;

protected:
    void select(int index) override
    {
        selected = index;
        m_log.push_back(m_name + " selected " + std::to_string(index));
    }

private:
    std::string m_name;
    EventLog &m_log;
};

class FakeButton : public Control
{
public:
    FakeButton(std::string name, EventLog &log) : m_name(std::move(name)), m_log(log) {}

    void setEnabled(bool on) override
    {
        enabled = on;
        m_log.push_back(m_name + (on ? " enabled" : " disabled"));
    }

    void press() { raiseClick(); }

    bool enabled = true;

private:
    std::string m_name;
    EventLog &m_log;
};
