/*
 * Sets the application's titles, installs Qt's Polish base translation when it loads, and passes
 * any exception escaping an event handler to the current Tool.
 */
#include "shell/app.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

namespace kolta::shell {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(Utf8(texts::kAppTitle));
    setApplicationDisplayName(Utf8(texts::kAppTitle));
    auto *qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (Tool *tool = Tool::Current())
            tool->HandleException(std::current_exception(), receiver);
        // Returning true marks the event handled, so the event loop keeps running even when no
        // Tool is there to report to.
        return true;
    }
}

} // namespace kolta::shell
