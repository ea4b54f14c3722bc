#pragma once

#include <QByteArrayList>

#include <string>

// A program to start, then its arguments; or, when none can be, no words, and
// why not and what the user can do about it, with lines broken by carriage
// returns.
struct Command
{
    QByteArrayList words;
    std::string problem;
};
