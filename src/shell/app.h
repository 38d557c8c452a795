// The Qt application of the tool: title "OrvikSW", the standard buttons in
// Polish whatever the desktop's language, and exceptions from event handlers
// taken to the tool's exception handler.
#pragma once

#include <QApplication>

namespace kolta::shell {

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kolta::shell
