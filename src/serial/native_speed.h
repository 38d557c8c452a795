// Speeds that have no termios constant (28800 bit/s) go through Linux's
// arbitrary-speed interface, which cannot share a file with <termios.h>.
#pragma once

#include <cstdint>

namespace kolta::serial {

// Sets both directions of the open terminal to baudRate. Returns 0 or the OS error number.
int SetArbitrarySpeed(int fd, uint32_t baudRate);

} // namespace kolta::serial
