// The functions point-of-sale programs call. Each takes the library lock, runs
// the driver operation on the process-wide driver and turns any exception into
// 999; nothing else lives here.
#include "koltadr.h"

#include <cstring>

#include "connection.h"
#include "library.h"
#include "results.h"
#include "supervision.h"

using kolta::driver::Driver;
using kolta::driver::Library;
using kolta::driver::LibraryLock;
namespace drv = kolta::driver;

namespace {

template <typename F> int32_t Guarded(F &&body) {
    try {
        std::lock_guard lock(LibraryLock());
        return body(Library());
    } catch (...) {
        return kolta::driver::kException;
    }
}

// Copies a text with its terminating zero into a caller's buffer.
int32_t CopyOut(const std::string &text, char *buffer) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kolta::driver::kOk;
}

// Releases a transfer another thread is waiting on, before queueing for the lock.
bool AbortWaitingTransfer() {
    try {
        Library().link.Abort();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

extern "C" {

KOLTA_API int32_t KOLTA_CALL OpenPort(uint8_t Port, uint32_t BaudRate, uint16_t WriteTimeoutSec,
                                      uint16_t ReadTimeoutSec) {
    return Guarded([&](kolta::driver::Driver &d) {
        return d.link.OpenComm(Port, BaudRate, WriteTimeoutSec, ReadTimeoutSec);
    });
}

KOLTA_API int32_t KOLTA_CALL ClosePort(void) {
    if (!AbortWaitingTransfer())
        return kolta::driver::kException;
    return Guarded([](Driver &d) { return d.link.CloseComm(); });
}

KOLTA_API int32_t KOLTA_CALL RSSequence(uint8_t Command, int32_t AnswerLen, int32_t DataLen,
                                        uint8_t *Answer, const uint8_t *Data) {
    return Guarded([&](kolta::driver::Driver &d) {
        return d.ex.RSSequence(Command, AnswerLen, DataLen, Answer, Data);
    });
}

KOLTA_API int32_t KOLTA_CALL ErrMessage(int32_t Code, std::string &Text) {
    try {
        Text.clear();
        Text = kolta::driver::ErrMessage(Code);
        return kolta::driver::kOk;
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL pErrMessage(int32_t Code, char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    try {
        return CopyOut(kolta::driver::ErrMessage(Code), Buffer);
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL CommunicationInit(uint8_t Port, int32_t BaudRate, int32_t Timeout) {
    return Guarded([&](Driver &d) { return drv::CommunicationInit(d, Port, BaudRate, Timeout); });
}

KOLTA_API int32_t KOLTA_CALL CommunicationEnd(void) {
    if (!AbortWaitingTransfer())
        return kolta::driver::kException;
    return Guarded([](Driver &d) { return drv::CommunicationEnd(d); });
}

KOLTA_API int32_t KOLTA_CALL DeviceName(std::string &Name) {
    return Guarded([&](Driver &d) { return drv::DeviceName(d, Name); });
}

KOLTA_API int32_t KOLTA_CALL pDeviceName(char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    return Guarded([&](Driver &d) {
        std::string name;
        int32_t r = drv::PDeviceName(d, name);
        CopyOut(name, Buffer);
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL PrintControl(int32_t Mode, uint8_t DeviceType) {
    return Guarded([&](Driver &d) { return drv::PrintControl(d, Mode, DeviceType); });
}

KOLTA_API int32_t KOLTA_CALL PrintResume(void) {
    return Guarded([](Driver &d) { return drv::PrintResume(d); });
}

KOLTA_API int32_t KOLTA_CALL ReceiptConditions(void) {
    return Guarded([](Driver &d) { return drv::ReceiptConditions(d); });
}

} // extern "C"
