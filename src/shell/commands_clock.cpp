// Zegar: reading, shifting and initialising the printer's clock.
#include "shell/commands.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

namespace kolta::shell {

bool ClockInitialisationForUser(Tool &tool) {
    // The clock dialogs are not in this version yet: say so plainly.
    tool.Messages().Note(Utf8(texts::kClockInitNotYet));
    return false;
}

} // namespace kolta::shell
