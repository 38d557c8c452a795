// Ports and speeds as the tool's windows show them.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace kolta::shell {

// The speeds of the communication window's items 0..5, in bit/s.
inline constexpr std::array<uint32_t, 6> kSpeeds = {9600, 19200, 28800, 38400, 57600, 115200};
// The item of a speed; 0 for a speed that has none.
int SpeedIndex(uint32_t baudRate);

// "COM" n.
QString PortItemText(uint8_t n);
// The number of a port entry: its text from the fourth character on, trimmed;
// false when that is no port number (1..255).
bool PortNumberOf(const QString &itemText, uint8_t &n);

// What an error box says when the port could not be opened (open result r).
QString OpenFailureText(int32_t r, uint8_t port);

} // namespace kolta::shell
