// The windows of the tool, created once at start after the main window, in
// this order, and kept until the program ends (forms.cpp holds the list).
#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace kolta::shell {

class Tool;

struct FormEntry {
    const char *windowClass;
    std::function<QWidget *(Tool &tool, QWidget *mainWindow)> make;
};

const std::vector<FormEntry> &FormTable();

} // namespace kolta::shell
