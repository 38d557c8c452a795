// The functions point-of-sale programs call. Each takes the library lock, runs
// the driver operation on the process-wide driver and turns any exception into
// 999; nothing else lives here.
#include "koltadr.h"

#include <cstring>
#include <source_location>
#include <string_view>

#include "clock.h"
#include "connection.h"
#include "library.h"
#include "reports.h"
#include "payments.h"
#include "rates.h"
#include "receipts.h"
#include "results.h"
#include "supervision.h"

using kolta::driver::Driver;
using kolta::driver::Library;
using kolta::driver::LibraryLock;
namespace drv = kolta::driver;

namespace {

// The name of the exported function that called, for the exchange trace:
// "int32_t ReceiptBegin()" gives "ReceiptBegin".
std::string_view ExportName(const std::source_location &caller) {
    // Takes the caller's function_name(), whose exact form is left to the compiler; the steps
    // below expect a return type before the name and a parameter list after it.
    std::string_view name = caller.function_name();
    // Cuts at the first '(': "int32_t ReceiptBegin()" becomes "int32_t ReceiptBegin"; with no '('
    // find gives npos and substr keeps the whole text.
    name = name.substr(0, name.find('('));
    // Keeps what follows the last space, '*' or '&': the space at index 7 leaves "ReceiptBegin";
    // with none of them, npos + 1 wraps to 0 and the whole text stays.
    return name.substr(name.find_last_of(" *&") + 1);
}

// Every export runs its body through here. The default argument is taken
// where an export calls, so each export names itself on its trace lines.
template <typename F>
int32_t Guarded(F &&body, std::source_location caller = std::source_location::current()) {
    // The try also covers taking the lock and reaching the driver, so a failure there gives 999
    // just like one in the body.
    try {
        std::lock_guard lock(LibraryLock());
        Driver &d = Library();
        // Declared after the lock, so its destructor restores the previous operation name and
        // hands on the last trace record while the lock is still held.
        drv::OperationScope operation(d.ex, ExportName(caller));
        return body(d);
    } catch (...) {
        return kolta::driver::kException;
    }
}

// Copies a text with its terminating zero into a caller's buffer.
int32_t CopyOut(const std::string &text, char *buffer) {
    // Copies size() + 1 bytes so the terminating zero of c_str() goes too; it always answers kOk,
    // so wrappers that call it return the operation's own result instead.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kolta::driver::kOk;
}

// A text argument whose null pointer counts as empty.
std::string_view TextOrEmpty(const char *text) { return text != nullptr ? text : ""; }

// A fold over ||: true when any of the pointers is null, and the check stops at the first null
// one.
template <typename... P> bool AnyNull(P *...pointers) { return ((pointers == nullptr) || ...); }

int32_t ItemCall(int32_t Typ, std::string_view Nazwa, int32_t Stawka, int32_t Komunikat,
                 uint32_t Ilosc, int32_t MP, std::string_view Jedn, uint32_t Cena,
                 uint32_t &Wartosc, int32_t Wersja,
                 std::source_location caller = std::source_location::current()) {
    // Passes on the export's own caller, so the trace names ReceiptItem or pReceiptItem rather
    // than ItemCall.
    return Guarded(
        [&](Driver &d) {
            // Wartosc goes in with the caller's value and is written back from the item after
            // ReceiptItem, whatever result it gives.
            drv::Item item{Typ, Nazwa, Stawka, Komunikat, Ilosc, MP, Jedn, Cena, Wartosc};
            const int32_t r = drv::ReceiptItem(d, item, Wersja);
            Wartosc = item.Wartosc;
            return r;
        },
        caller);
}

int32_t CountSignificant(std::string_view Nazwa) {
    // Counting needs no printer, so it runs without the library lock and the exchange trace; only
    // an exception is turned into 999.
    try {
        return drv::CharsInArticleName(Nazwa);
    } catch (...) {
        return kolta::driver::kException;
    }
}

// Releases a transfer another thread is waiting on, before queueing for the
// lock; the call released must not open the port again meanwhile.
bool AbortWaitingTransfer() {
    try {
        // Set and aborted without the lock: a transfer that another thread holds the lock for is
        // cut short, and the flag keeps that thread's operation from reopening the port before the
        // close runs.
        Library().CloseRequested = true;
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
        // Cleared under the lock before opening, so from this call on operations may again open
        // the port by themselves; it stays cleared even when OpenComm then fails.
        d.CloseRequested = false;
        return d.link.OpenComm(Port, BaudRate, WriteTimeoutSec, ReadTimeoutSec);
    });
}

KOLTA_API int32_t KOLTA_CALL ClosePort(void) {
    // Aborts first, outside the lock, so that a transfer holding the lock ends and the close can
    // take it.
    if (!AbortWaitingTransfer())
        return kolta::driver::kException;
    return Guarded([](Driver &d) { return d.link.CloseComm(); });
}

KOLTA_API int32_t KOLTA_CALL RSSequence(uint8_t Command, int32_t AnswerLen, int32_t DataLen,
                                        uint8_t *Answer, const uint8_t *Data) {
    return Guarded([&](kolta::driver::Driver &d) {
        // The argument checks (null buffers, a data length beyond 512, an answer length beyond
        // 255) happen in Exchanger::RSSequence, under the lock.
        return d.ex.RSSequence(Command, AnswerLen, DataLen, Answer, Data);
    });
}

KOLTA_API int32_t KOLTA_CALL ErrMessage(int32_t Code, std::string &Text) {
    try {
        // Cleared first, so if producing the message throws, the caller is left with an empty text
        // and 999.
        Text.clear();
        Text = kolta::driver::ErrMessage(Code);
        return kolta::driver::kOk;
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL pErrMessage(int32_t Code, char *Buffer) {
    // Checked before the try: a null buffer gives kNullBuffer, never 999.
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    try {
        return CopyOut(kolta::driver::ErrMessage(Code), Buffer);
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL CommunicationInit(uint8_t Port, int32_t BaudRate, int32_t Timeout) {
    // Port, speed and time-out go to drv::CommunicationInit unchanged; OpenOnDemand later reuses
    // that speed and time-out.
    return Guarded([&](Driver &d) { return drv::CommunicationInit(d, Port, BaudRate, Timeout); });
}

KOLTA_API int32_t KOLTA_CALL CommunicationEnd(void) {
    // Same order as ClosePort: release any waiting transfer and bar reopening, then end the
    // communication under the lock.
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
        // The name is copied out whatever PDeviceName returns, so on failure the buffer gets
        // whatever name then holds, possibly empty; CopyOut's kOk is dropped in favour of r.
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

KOLTA_API int32_t KOLTA_CALL ReceiptBegin(void) {
    return Guarded([](Driver &d) { return drv::ReceiptBegin(d); });
}

KOLTA_API int32_t KOLTA_CALL CharsInArticleName(const std::string &Nazwa) {
    // Both forms share CountSignificant; only the pointer form can be handed a null name, and it
    // refuses one.
    return CountSignificant(Nazwa);
}

KOLTA_API int32_t KOLTA_CALL pCharsInArticleName(const char *Nazwa) {
    if (Nazwa == nullptr)
        return kolta::driver::kNullBuffer;
    return CountSignificant(Nazwa);
}

KOLTA_API int32_t KOLTA_CALL ReceiptItem(int32_t Typ, const std::string &Nazwa, int32_t Stawka,
                                         int32_t Komunikat, uint32_t Ilosc, int32_t MP,
                                         const std::string &Jedn, uint32_t Cena,
                                         uint32_t &Wartosc, int32_t Wersja) {
    return ItemCall(Typ, Nazwa, Stawka, Komunikat, Ilosc, MP, Jedn, Cena, Wartosc, Wersja);
}

KOLTA_API int32_t KOLTA_CALL pReceiptItem(int32_t Typ, const char *Nazwa, int32_t Stawka,
                                          int32_t Komunikat, uint32_t Ilosc, int32_t MP,
                                          const char *Jedn, uint32_t Cena, uint32_t *Wartosc,
                                          int32_t Wersja) {
    // Only Wartosc is required, because the computed value is written through it; a null Nazwa or
    // Jedn counts as an empty text.
    if (Wartosc == nullptr)
        return kolta::driver::kNullBuffer;
    return ItemCall(Typ, TextOrEmpty(Nazwa), Stawka, Komunikat, Ilosc, MP, TextOrEmpty(Jedn), Cena,
                *Wartosc, Wersja);
}

KOLTA_API int32_t KOLTA_CALL PackageItem(int32_t Param, int32_t Pole1, int32_t Pole2,
                                         int32_t Pole3) {
    return Guarded([&](Driver &d) { return drv::PackageItem(d, Param, Pole1, Pole2, Pole3); });
}

KOLTA_API int32_t KOLTA_CALL PrintSubtotal(void) {
    return Guarded([](Driver &d) { return drv::PrintSubtotal(d); });
}

KOLTA_API int32_t KOLTA_CALL ReceiptEnd(int32_t Rabat) {
    return Guarded([&](Driver &d) { return drv::ReceiptEnd(d, Rabat); });
}

KOLTA_API int32_t KOLTA_CALL ReceiptCancel(void) {
    return Guarded([](Driver &d) { return drv::ReceiptCancel(d); });
}

KOLTA_API int32_t KOLTA_CALL ReadTotal(std::string &Suma) {
    return Guarded([&](Driver &d) { return drv::ReadTotal(d, Suma); });
}

KOLTA_API int32_t KOLTA_CALL pReadTotal(char *Suma) {
    if (Suma == nullptr)
        return kolta::driver::kNullBuffer;
    // Emptied before Guarded, so the buffer holds an empty text even when the lock or the driver
    // fails before a total is copied.
    Suma[0] = '\0';
    return Guarded([&](Driver &d) {
        std::string total;
        const int32_t r = drv::ReadTotal(d, total);
        CopyOut(total, Suma);
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL ReadSelTotal(const std::string &Litera, std::string &Suma) {
    return Guarded([&](Driver &d) { return drv::ReadSelTotal(d, Litera, Suma); });
}

KOLTA_API int32_t KOLTA_CALL pReadSelTotal(const char *Litera, char *Suma) {
    // Both the letter and the output buffer must be given; here a null letter is refused rather
    // than read as empty.
    if (AnyNull(Litera, Suma))
        return kolta::driver::kNullBuffer;
    return Guarded([&](Driver &d) {
        std::string total;
        const int32_t r = drv::ReadSelTotal(d, Litera, total);
        // The buffer keeps what it held unless a total was read.
        if (r == kolta::driver::kOk)
            CopyOut(total, Suma);
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL FillPayment(int32_t Numer, const std::string &Nazwa, int32_t Kwota1,
                                         int32_t Kwota2) {
    return Guarded([&](Driver &d) { return drv::FillPayment(d, Numer, Nazwa, Kwota1, Kwota2); });
}

KOLTA_API int32_t KOLTA_CALL pFillPayment(int32_t Numer, const char *Nazwa, int32_t Kwota1,
                                          int32_t Kwota2) {
    // Unlike the other pointer forms, a null name is not refused here: it reaches FillPayment as
    // an empty name.
    return Guarded([&](Driver &d) {
        return drv::FillPayment(d, Numer, TextOrEmpty(Nazwa), Kwota1, Kwota2);
    });
}

KOLTA_API int32_t KOLTA_CALL FillLines(int32_t Rodzaj, const std::string &Tekst, int32_t &Wolne) {
    return Guarded([&](Driver &d) { return drv::FillLines(d, Rodzaj, Tekst, Wolne); });
}

KOLTA_API int32_t KOLTA_CALL pFillLines(int32_t Rodzaj, const char *Tekst, int32_t *Wolne) {
    // Wolne is required because FillLines gets it as a writable reference; a null Tekst counts as
    // empty.
    if (Wolne == nullptr)
        return kolta::driver::kNullBuffer;
    return Guarded(
        [&](Driver &d) { return drv::FillLines(d, Rodzaj, TextOrEmpty(Tekst), *Wolne); });
}

KOLTA_API int32_t KOLTA_CALL ErasePayments(void) {
    return Guarded([](Driver &d) { return drv::ErasePayments(d); });
}

KOLTA_API int32_t KOLTA_CALL EraseLines(void) {
    return Guarded([](Driver &d) { return drv::EraseLines(d); });
}

KOLTA_API int32_t KOLTA_CALL ReadVAT(int32_t *Liczba, uint32_t *A, uint32_t *B, uint32_t *C,
                                     uint32_t *D, uint32_t *E, uint32_t *F, uint32_t *G) {
    // Every output must be given, the count and all seven rates, before the lock is taken.
    if (AnyNull(Liczba, A, B, C, D, E, F, G))
        return kolta::driver::kNullBuffer;
    return Guarded([&](Driver &d) {
        uint32_t *out[] = {A, B, C, D, E, F, G};
        // Rates the printer does not keep stay as the caller had them.
        drv::Rates rates{};
        // Seeds each rate from the caller's value; A..G map to rates[0..6] in order.
        for (std::size_t i = 0; i < rates.size(); ++i)
            rates[i] = *out[i];
        const int32_t r = drv::ReadVAT(d, *Liczba, rates);
        // Nothing is written back on failure, so the caller's values stay as they were.
        if (r == kolta::driver::kOk)
            for (std::size_t i = 0; i < rates.size(); ++i)
                *out[i] = rates[i];
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL SetVAT(int32_t *Liczba, uint32_t A, uint32_t B, uint32_t C,
                                    uint32_t D, uint32_t E, uint32_t F, uint32_t G) {
    if (Liczba == nullptr)
        return kolta::driver::kNullBuffer;
    // The seven rates go in the order A..G as one Rates value; Liczba is passed on as a reference.
    return Guarded([&](Driver &d) { return drv::SetVAT(d, *Liczba, {A, B, C, D, E, F, G}); });
}

KOLTA_API int32_t KOLTA_CALL DailyReport(int32_t Zerowy) {
    return Guarded([&](Driver &d) { return drv::DailyReport(d, Zerowy); });
}

KOLTA_API int32_t KOLTA_CALL PeriodReport(int32_t Szczegolowy, int32_t Rok1, int32_t Miesiac1,
                                          int32_t Dzien1, int32_t Rok2, int32_t Miesiac2,
                                          int32_t Dzien2) {
    return Guarded([&](Driver &d) {
        // The two dates pass as separate year, month and day numbers; no check is made on them
        // here.
        return drv::PeriodReport(d, Szczegolowy, Rok1, Miesiac1, Dzien1, Rok2, Miesiac2, Dzien2);
    });
}

KOLTA_API int32_t KOLTA_CALL MonthlyReport(int32_t Szczegolowy, int32_t Rok, int32_t Miesiac) {
    return Guarded([&](Driver &d) { return drv::MonthlyReport(d, Szczegolowy, Rok, Miesiac); });
}

KOLTA_API int32_t KOLTA_CALL NumberReport(int32_t Szczegolowy, int32_t Od, int32_t Do) {
    return Guarded([&](Driver &d) { return drv::NumberReport(d, Szczegolowy, Od, Do); });
}

KOLTA_API int32_t KOLTA_CALL LockedArticlesReport(void) {
    return Guarded([](Driver &d) { return drv::LockedArticlesReport(d); });
}

KOLTA_API int32_t KOLTA_CALL PrinterStatusReport(void) {
    return Guarded([](Driver &d) { return drv::PrinterStatusReport(d); });
}

KOLTA_API int32_t KOLTA_CALL ReadClock(std::string &Data, std::string &Czas) {
    return Guarded([&](Driver &d) { return drv::ReadClock(d, Data, Czas); });
}

KOLTA_API int32_t KOLTA_CALL pReadClock(char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    // Emptied before Guarded, as in pReadTotal; afterwards the text is copied out whatever
    // PReadClock returns.
    Buffer[0] = '\0';
    return Guarded([&](Driver &d) {
        std::string text;
        const int32_t r = drv::PReadClock(d, text);
        CopyOut(text, Buffer);
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL ReceiptNumber(int32_t *Numer) {
    if (Numer == nullptr)
        return kolta::driver::kNullBuffer;
    // The pointer is checked here because drv::ReceiptNumber takes it as a reference.
    return Guarded([&](Driver &d) { return drv::ReceiptNumber(d, *Numer); });
}

KOLTA_API int32_t KOLTA_CALL PrinterNumber(int32_t &Kasa, std::string &Kod) {
    return Guarded([&](Driver &d) { return drv::PrinterNumber(d, Kasa, Kod); });
}

KOLTA_API int32_t KOLTA_CALL DailyReportNumber(int32_t *Numer) {
    if (Numer == nullptr)
        return kolta::driver::kNullBuffer;
    return Guarded([&](Driver &d) { return drv::DailyReportNumber(d, *Numer); });
}

KOLTA_API int32_t KOLTA_CALL ReadUniqueNumber(std::string &Numer) {
    return Guarded([&](Driver &d) { return drv::ReadUniqueNumber(d, Numer); });
}

KOLTA_API int32_t KOLTA_CALL pReadUniqueNumber(char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    // Same pattern as pReadClock: emptied first, then filled from whatever PReadUniqueNumber left,
    // returning its result.
    Buffer[0] = '\0';
    return Guarded([&](Driver &d) {
        std::string text;
        const int32_t r = drv::PReadUniqueNumber(d, text);
        CopyOut(text, Buffer);
        return r;
    });
}

KOLTA_API int32_t KOLTA_CALL WriteLineFeed(uint8_t Wiersze) {
    return Guarded([&](Driver &d) { return drv::WriteLineFeed(d, Wiersze); });
}

KOLTA_API int32_t KOLTA_CALL OpenDrawer(int32_t DrawerNumber) {
    return Guarded([&](Driver &d) { return drv::OpenDrawer(d, DrawerNumber); });
}

KOLTA_API int32_t KOLTA_CALL DllVersion(std::string &Text) {
    // Version and author need no printer and no driver state, so these run without the lock and
    // outside Guarded.
    try {
        return drv::DllVersion(Text);
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL pDllVersion(char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    try {
        std::string text;
        // DllVersion's own result is dropped; the pointer form answers CopyOut's kOk unless
        // something throws.
        drv::DllVersion(text);
        return CopyOut(text, Buffer);
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL DllAuthor(std::string &Text) {
    try {
        return drv::DllAuthor(Text);
    } catch (...) {
        return kolta::driver::kException;
    }
}

KOLTA_API int32_t KOLTA_CALL pDllAuthor(char *Buffer) {
    if (Buffer == nullptr)
        return kolta::driver::kNullBuffer;
    try {
        std::string text;
        // As in pDllVersion, the result of DllAuthor is dropped in favour of CopyOut's kOk.
        drv::DllAuthor(text);
        return CopyOut(text, Buffer);
    } catch (...) {
        return kolta::driver::kException;
    }
}

} // extern "C"
