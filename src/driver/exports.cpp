// The functions point-of-sale programs call. Each takes the library lock, runs
// the driver operation on the process-wide driver and turns any exception into
// 999; nothing else lives here.
#include "koltadr.h"

#include <cstring>

#include "library.h"
#include "results.h"

using kolta::driver::Library;
using kolta::driver::LibraryLock;

namespace {

template <typename F> int32_t Guarded(F &&body) {
    try {
        std::lock_guard lock(LibraryLock());
        return body(Library());
    } catch (...) {
        return kolta::driver::kException;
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
    try {
        // Release a transfer another thread waits on before queueing for the lock.
        Library().link.Abort();
    } catch (...) {
        return kolta::driver::kException;
    }
    return Guarded([](kolta::driver::Driver &d) { return d.link.CloseComm(); });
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
        const std::string &text = kolta::driver::ErrMessage(Code);
        std::memcpy(Buffer, text.c_str(), text.size() + 1);
        return kolta::driver::kOk;
    } catch (...) {
        return kolta::driver::kException;
    }
}

} // extern "C"
