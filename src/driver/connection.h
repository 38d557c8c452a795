// The connection to the printer: opening it for a point-of-sale program,
// reopening it on demand, identifying the model, and the guards every
// operation starts with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver.h"

namespace kolta::driver {

int32_t CommunicationInit(Driver &d, uint8_t port, int32_t baudRate, int32_t timeoutSec);
int32_t CommunicationEnd(Driver &d);
// Reopens the port with the speed and time-out of the last CommunicationInit;
// identifies the printer too when asked. 114 when no port number is known.
int32_t OpenOnDemand(Driver &d, int32_t port, bool identify);
int32_t IdentifyDevice(Driver &d, uint8_t &type, uint32_t &version);

// False once ClosePort or CommunicationEnd has begun, until the program opens
// the port again: no operation may then open the port by itself.
bool MayOpenByItself(const Driver &d);
// The line needs opening again: a hang-up, an I/O error or a line error was
// recorded, or a reopen failed and left the port closed.
bool LineDown(const Driver &d);
// Opens the port again as the communication had it, keeping the printer's
// identification and the receipt state: the same printer on a line that
// failed. 114 when there is nothing to reopen or the program closed the port.
int32_t Relink(Driver &d);

// The model names of both exported forms (Windows-1250).
const std::string &DeviceNameText(uint8_t type);
const std::string &PDeviceNameText(uint8_t type);
int32_t DeviceName(Driver &d, std::string &name);
int32_t PDeviceName(Driver &d, std::string &name);

struct StatusRecord {
    int Count = 0; // how many of S91..S243 are valid: 4, 6 or 7
    uint8_t S91 = 0, S84 = 0, S85 = 0, S86 = 0, S95 = 0, S80 = 0, S243 = 0, S93 = 0;
    bool Has93 = false;
};
int32_t ReadStatusBytes(Driver &d, StatusRecord &status);
int32_t ReadLastReceiptNumber(Driver &d, int32_t &number);

// ---- What every operation starts with.

// Shows the operation's progress text (Windows-1250) through the host.
void ShowProgress(Driver &d, std::string_view text);
// Opens the port first when the communication is not initialised, or again
// when the line failed since (see LineDown); identifies the printer when the
// operation needs its type and it is not known yet.
int32_t OpenGuard(Driver &d, bool identify);
// 200 while a receipt is open.
int32_t ReceiptGuard(const Driver &d);
// How most operations start: the progress text (none when empty), the open
// guard, and the receipt guard unless receiptGuard is false.
int32_t StartOperation(Driver &d, std::string_view progress, bool identify,
                       bool receiptGuard = true);

// One command with an acknowledged answer of answerLen bytes (the ACK
// included); the data bytes are in d.ex.AnswerBuffer from index 0.
int32_t Ask(Driver &d, uint8_t command, uint8_t answerLen);
inline constexpr uint8_t kStatus149 = 149;
// One status command (148, 149, 150, 155, ...): the status byte itself. A
// NAK to status 149 twice running gives 24 rather than a status.
int32_t ReadStatus(Driver &d, uint8_t command, uint8_t &value);

} // namespace kolta::driver
