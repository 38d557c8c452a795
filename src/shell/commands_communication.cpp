// Komunikacja: the communication window and the about box.
#include "shell/about_box.h"
#include "shell/commands.h"
#include "shell/komunikacja.h"
#include "shell/tool.h"

namespace kolta::shell {

void Parametry1Click(Tool &tool) {
    tool.ShortBeep();
    tool.ExecModal(tool.Form<TKomunikacja>());
}

void Oprogramie1Click(Tool &tool) {
    tool.ShortBeep();
    tool.ExecModal(tool.Form<TAboutBox>());
    tool.ClearProgress();
}

} // namespace kolta::shell
