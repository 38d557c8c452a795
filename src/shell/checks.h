// The readiness checks on the printer's status bytes, the jumper check of the
// SARO E family, the report of a block command's outcome and the preparation
// of typed text for the printer.
//
// Each check that reads the printer reports a communication failure itself
// (the driver's message in an error box) and sets `failed`.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/connection.h"

namespace kolta::shell {

class Tool;

// True in fiscal mode (S91 bit 3); false means training mode.
bool CheckTrainingMode(Tool &tool, bool &failed);
// True when the drawer is open (S86 bit 3 clear).
bool CheckDrawerOpen(Tool &tool, bool &failed);
bool CheckReadOnlyMode(Tool &tool, bool &failed);
// True when the clock memory was erased (S84 bit 4).
bool CheckCmosErased(Tool &tool, bool &failed);
// True when a SARO or SARO E takes Windows-1250 text (settings block 0, bit 3).
bool CheckCodePageFlag(Tool &tool, bool &failed);

// Why the printer is not ready: 0 ready, otherwise the code of the last of
// the conditions that holds, in the order CMOS (1), read-only (2), no
// programming voltage (3), low battery (7), controller link (4), printer
// failure (5), paper (6).
int ReadyReason(const driver::StatusRecord &s);
// The message of a reason code ("NIEZDEFINIOWANY BŁĄD" for unknown codes).
QString ReadyMessage(int reason);
// True when ready; reason as ReadyReason.
bool CheckPrinterReady(Tool &tool, int &reason, bool &failed);

// The jumpers of a SARO E family printer (block 102) allow the operation:
// ClearRAM and ClearAll off, the service jumper as required. Every other
// model passes. Each objection is shown in its own error box.
bool CheckJumpers(Tool &tool, bool serviceRequired);

// The outcome of a text-frame or block command: nothing for 0; for a NAK the
// printer's own explanation (block 111) first; then the code's message.
void ShowBlockError(Tool &tool, int32_t code);

// Text typed by the user (Windows-1250) as it goes to the printer: printable
// ASCII and the Polish letters, these in code page 852 unless the printer
// takes Windows-1250; anything else is left out.
std::string PrepareTextForPrinter(std::string_view cp1250, bool windows1250Printer);
std::string PrepareTextForPrinter(Tool &tool, std::string_view cp1250);

} // namespace kolta::shell
