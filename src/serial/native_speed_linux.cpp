/*
 * Sets a speed missing from the termios table by marking both directions BOTHER in a termios2
 * record and storing the rate itself, then reads it back so a driver that rounds or refuses the
 * rate yields EINVAL.
 */
#include "native_speed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace kolta::serial {

int SetArbitrarySpeed(int fd, uint32_t baudRate) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    t.c_cflag &= ~tcflag_t{CBAUD | (CBAUD << IBSHIFT)};
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baudRate;
    t.c_ospeed = baudRate;
    if (ioctl(fd, TCSETS2, &t) != 0)
        return errno;
    struct termios2 got {};
    if (ioctl(fd, TCGETS2, &got) != 0)
        return errno;
    return got.c_ospeed == baudRate ? 0 : EINVAL;
}

} // namespace kolta::serial
