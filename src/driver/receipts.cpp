#include "receipts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codepage.h"
#include "connection.h"
#include "payments.h"
#include "rates.h"
#include "reports.h"
#include "results.h"
#include "supervision.h"

namespace kolta::driver {

namespace {

constexpr uint8_t kCancelledBit = 0x10; // status 149 bit 4: the printer cancelled the receipt
constexpr uint8_t kTotalsAnswer = 36;   // ACK and seven 5-byte totals
constexpr uint32_t kMaxIlosc7 = 9999999;
constexpr uint32_t kMaxIlosc6 = 999999;
constexpr int32_t kMaxMP = 4;
constexpr uint32_t kMaxCena = 999999999;
constexpr std::size_t kNameScanLimit = 254;

// The ORVIK II, the SARO, the SARO F and unknown devices: wider item limits,
// packages and subtotals, payments sent with the receipt.
bool IsSecondGeneration(uint8_t type) {
    return type == 3 || type == 7 || type == 8 || type == 9;
}

bool HasTotals(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

void PutLE16(std::vector<uint8_t> &f, uint32_t v) {
    f.push_back(static_cast<uint8_t>(v & 0xFF));
    f.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutLE32(std::vector<uint8_t> &f, uint32_t v) {
    PutLE16(f, v & 0xFFFF);
    PutLE16(f, v >> 16);
}

void PutText(std::vector<uint8_t> &f, std::string_view text) {
    f.insert(f.end(), text.begin(), text.end());
}

std::vector<uint8_t> LE32(uint32_t v) {
    std::vector<uint8_t> f;
    PutLE32(f, v);
    return f;
}

void Book(Driver &d, const Item &item) {
    uint32_t &total = d.Receipt.RateCounters[static_cast<std::size_t>(item.Stawka - 1)];
    if (item.Typ == 1)
        total += item.Wartosc;
    else
        total -= item.Wartosc;
    ++d.Receipt.ItemCount;
}

// The steps both item commands share: the checks, the value, the frame, the booking.
int32_t SendItem(Driver &d, Item &item, ItemForm form) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (!d.ReceiptOpen)
        return kReceiptNotOpen;
    if (d.Fate == ReceiptFate::Unknown)
        return SettleUnknownEnd(d);
    // The printer answers nothing to an item: what it would refuse is refused here.
    if (int32_t r = CheckItem(item, d.DeviceType, form); r != kOk)
        return r;
    if (int32_t r = ReceiptStatusCheck(d); r != kOk)
        return r;
    item.Wartosc = ValueToSend(item);
    const uint8_t command = form == ItemForm::Long ? kCmdItemLong : kCmdItemShort;
    if (int32_t r = SendData(d, command, 0, ItemFrame(item, form)); r != kOk)
        return r;
    Book(d, item);
    return kOk;
}

// Whether the printer recorded the open receipt, by its counter: one more than
// when the receipt began. The line is opened again first when it failed: the
// outcome of a receipt is worth a reconnection. Any value but those two is
// read again, since a late byte of an earlier answer can pass for a counter;
// one that stays means the counter moved on otherwise (another program's daily
// report once the receipt was over), taken as recorded: never issued twice.
int32_t AskRecorded(Driver &d, bool &recorded) {
    if (LineDown(d)) {
        if (int32_t r = Relink(d); r != kOk)
            return r;
    }
    const uint16_t before = d.ReceiptBaseline;
    const auto next = static_cast<uint16_t>(before + 1);
    uint16_t counter = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint16_t last = counter;
        if (int32_t r = ReadReceiptCounter(d, counter); r != kOk)
            return r;
        if (counter == before || counter == next) {
            recorded = counter == next;
            return kOk;
        }
        if (attempt > 0 && counter == last)
            break;
    }
    recorded = true;
    return kOk;
}

// The printer closed the receipt into its fiscal memory.
void Recorded(Driver &d) {
    d.ReceiptOpen = false;
    d.Receipt.ItemCount = 0;
    d.Fate = ReceiptFate::Recorded;
}

// The receipt is over on the printer without being recorded.
void NotRecorded(Driver &d) {
    d.ReceiptOpen = false;
    d.Receipt.ItemCount = 0;
    d.Fate = ReceiptFate::NotRecorded;
}

// Ends an open receipt on the printer without recording it: the total the
// printer checks, then the cancel. 0 when the printer holds no open receipt
// afterwards: it cancelled it, had none (its answer 101, or an acknowledgement
// of nothing), or refused to cancel one without items. 24 when it refused to
// cancel items, which then stay open.
int32_t CancelOnPrinter(Driver &d) {
    if (int32_t r = SendData(d, kCmdTotal, 0, LE32(ReceiptSum(d.Receipt.RateCounters, 0)));
        r != kOk)
        return r;
    const int32_t r = Ask(d, kCmdCancel, 1);
    if (r == kOk || r == kReceiptNotOpen || (r == kNak && d.Receipt.ItemCount == 0))
        return kOk;
    return r;
}

// SettleUnknownEnd once the printer has told whether it recorded the receipt.
int32_t Settle(Driver &d, bool recorded) {
    if (recorded) {
        Recorded(d);
        return kReceiptNotOpen;
    }
    if (int32_t r = CancelOnPrinter(d); r != kOk)
        return r;
    NotRecorded(d);
    return kReceiptCancelled;
}


int32_t TotalsAnswer(Driver &d, std::array<uint64_t, 7> &totals) {
    if (int32_t r = Ask(d, kCmdTotals, kTotalsAnswer); r != kOk)
        return r;
    for (std::size_t i = 0; i < totals.size(); ++i)
        totals[i] = DecodeTotal(std::span<const uint8_t, 5>(d.ex.AnswerBuffer.data() + 5 * i, 5));
    return kOk;
}

// The first steps of both total readings: no receipt open, a printer that keeps totals.
int32_t TotalsPrologue(Driver &d) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    if (int32_t r = IdentifyDevice(d, d.DeviceType, d.DeviceVersion); r != kOk)
        return r;
    d.Unidentified = false;
    return HasTotals(d.DeviceType) ? kOk : kNotForThisDevice;
}

} // namespace

uint8_t WireRate(int32_t stawka) {
    switch (stawka) {
    case 5:
        return 6;
    case 6:
        return 7;
    case 7:
        return 5;
    default:
        return static_cast<uint8_t>(stawka & 0xFF);
    }
}

bool IsSignificant(char c) {
    const auto b = static_cast<uint8_t>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '%' ||
           b == ',' || b == '.' || b == '/' || b == '\\' || IsPolishLetter(b);
}

int SignificantCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), IsSignificant));
}

bool HasControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<uint8_t>(c) < ' '; });
}

std::string ItemUnit(std::string_view jedn) {
    std::string unit(jedn.substr(0, std::min<std::size_t>(jedn.find('\0'), 4)));
    unit.resize(4, ' ');
    return unit;
}

int32_t CharsInArticleName(std::string_view nazwa) {
    // The padding spaces count for nothing, so the first 28 characters tell.
    return SignificantCount(nazwa.substr(0, kShortName));
}

std::string ItemName(std::string_view nazwa, std::size_t width) {
    nazwa = nazwa.substr(0, std::min(nazwa.find('\0'), kNameScanLimit));
    std::string name(nazwa.substr(0, width));
    name.resize(width, ' ');
    return name;
}

int MinSignificant(uint8_t deviceType) {
    return IsSecondGeneration(deviceType) ? 5 : 10;
}

uint64_t ItemValue(uint32_t ilosc, int32_t mp, uint32_t cena) {
    static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};
    if (mp < 0 || mp > kMaxMP)
        return UINT64_MAX;
    const uint64_t divisor = kPow10[mp];
    const uint64_t product = static_cast<uint64_t>(ilosc) * cena;
    const uint64_t q = product / divisor, r = product % divisor;
    return 2 * r >= divisor ? q + 1 : q;
}

uint32_t DiscountedTotal(uint32_t total, int32_t rabat) {
    if (rabat < 1 || rabat > 99)
        return total;
    const uint64_t product = static_cast<uint64_t>(total) * static_cast<uint64_t>(100 - rabat);
    const uint64_t q = product / 100, r = product % 100;
    return static_cast<uint32_t>(r > 50 ? q + 1 : q);
}

uint32_t ReceiptSum(const std::array<uint32_t, 7> &totals, int32_t rabat) {
    uint32_t sum = 0;
    for (uint32_t t : totals)
        sum += DiscountedTotal(t, rabat);
    return sum;
}

bool UsesShortFrame(uint8_t deviceType, int32_t wersja) {
    return deviceType <= 3 || (deviceType == 7 && wersja < 2);
}

std::size_t NameWidth(ItemForm form) {
    return form == ItemForm::Long ? kLongName : kShortName;
}

int32_t CheckItem(const Item &item, uint8_t deviceType, ItemForm form) {
    // Judged in the name as the frame carries it: that is what the printer gets.
    const std::string name = ItemName(item.Nazwa, NameWidth(form));
    if (HasControlBytes(name))
        return kParameterOutOfRange;
    if (SignificantCount(name) < MinSignificant(deviceType))
        return kTooFewSignificant;
    const bool fiveRates = deviceType == 0 || deviceType == 4;
    const bool rateOk = item.Stawka >= 1 && item.Stawka <= 7 &&
                        (!fiveRates || item.Stawka <= 4 || item.Stawka == 7);
    if (!rateOk)
        return kBadStawka;
    // The 51-byte frame carries no Komunikat.
    if (form != ItemForm::F && (item.Komunikat < 0 || item.Komunikat > 7))
        return kBadKomunikat;
    const uint32_t maxIlosc = IsSecondGeneration(deviceType) ? kMaxIlosc7 : kMaxIlosc6;
    if (item.Ilosc < 1 || item.Ilosc > maxIlosc)
        return kBadIlosc;
    if (item.MP < 0 || item.MP > kMaxMP)
        return kBadMP;
    if (HasControlBytes(ItemUnit(item.Jedn)))
        return kBadJedn;
    if (item.Cena < 1 || item.Cena > kMaxCena)
        return kBadCena;
    if (ItemValue(item.Ilosc, item.MP, item.Cena) > kMaxItemValue || item.Wartosc > kMaxItemValue)
        return kItemValueTooHigh;
    return kOk;
}

uint32_t ValueToSend(const Item &item) {
    if (item.Wartosc != 0)
        return item.Wartosc;
    return static_cast<uint32_t>(ItemValue(item.Ilosc, item.MP, item.Cena));
}

std::vector<uint8_t> ItemFrame(const Item &item, ItemForm form) {
    std::vector<uint8_t> f;
    f.push_back(item.Typ == 1 ? ' ' : '-');
    PutText(f, ToPrinterText(ItemName(item.Nazwa, NameWidth(form))));
    if (form != ItemForm::F)
        f.push_back(static_cast<uint8_t>('0' + item.Komunikat));
    PutLE32(f, item.Ilosc);
    f.push_back(static_cast<uint8_t>(item.MP));
    PutText(f, ItemUnit(item.Jedn)); // units go as they are
    if (form == ItemForm::F)
        PutText(f, "  ");
    PutLE32(f, item.Cena);
    f.push_back(kEsc);
    f.push_back(WireRate(item.Stawka));
    PutLE32(f, item.Wartosc);
    if (form == ItemForm::F)
        f.push_back('0');
    return f;
}

std::vector<uint8_t> PackageFrame(int32_t param, int32_t pole1, int32_t pole2, int32_t pole3) {
    static constexpr const char *kKinds[] = {" S", " Z", "-S", "-Z"};
    if (param < 0 || param > 3)
        return {};
    std::vector<uint8_t> f;
    PutText(f, kKinds[param]);
    PutLE16(f, static_cast<uint32_t>(pole1) & 0xFFFF);
    PutLE16(f, static_cast<uint32_t>(pole2) & 0xFFFF);
    PutLE32(f, static_cast<uint32_t>(pole3));
    return f;
}

uint64_t DecodeTotal(std::span<const uint8_t, 5> bytes) {
    uint64_t v = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        v |= static_cast<uint64_t>(bytes[k]) << (8 * k);
    return v;
}

int32_t SendData(Driver &d, uint8_t command, uint8_t answerLen, std::span<const uint8_t> data) {
    if (data.size() > d.ex.SendBuffer.size())
        return kParameterOutOfRange;
    std::copy(data.begin(), data.end(), d.ex.SendBuffer.begin());
    d.ex.ExchangeEx(command, answerLen, 0, static_cast<uint16_t>(data.size()));
    return d.ex.LastResult;
}

int32_t ReceiptStatusCheck(Driver &d) {
    uint8_t s149 = 0;
    if (int32_t r = ReadStatus(d, kStatusReceipt, s149); r != kOk)
        return r;
    if (s149 & kCancelledBit) {
        NotRecorded(d);
        return kReceiptCancelled;
    }
    return kOk;
}

int32_t ReadReceiptCounter(Driver &d, uint16_t &counter) {
    if (int32_t r = Ask(d, kCmdReceiptCounter, 3); r != kOk)
        return r;
    counter = static_cast<uint16_t>(d.ex.AnswerBuffer[0] | d.ex.AnswerBuffer[1] << 8);
    return kOk;
}

int32_t SettleUnknownEnd(Driver &d) {
    bool recorded = false;
    if (int32_t r = AskRecorded(d, recorded); r != kOk)
        return r;
    return Settle(d, recorded);
}

void ReceiptCancelledByOpening(Driver &d) {
    if (d.ReceiptOpen && d.Fate == ReceiptFate::None)
        NotRecorded(d);
}

int32_t ReceiptBegin(Driver &d) {
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    d.Receipt.ItemCount = 0;
    if (int32_t r = CheckReceiptConditions(d); r != kOk)
        return r;
    uint16_t baseline = 0;
    if (int32_t r = ReadReceiptCounter(d, baseline); r != kOk)
        return r;
    d.link.PurgeBoth();
    int32_t r = Ask(d, kCmdReceiptBegin, 1);
    if (r == kNak) {
        // A receipt still open on the printer (a begin whose answer was lost,
        // a program that ended mid-receipt) refuses the begin: end it, once.
        if (CancelOnPrinter(d) == kOk)
            r = Ask(d, kCmdReceiptBegin, 1);
    }
    if (r != kOk)
        return r;
    d.ReceiptOpen = true;
    d.ReceiptBaseline = baseline;
    d.Fate = ReceiptFate::None;
    d.Receipt.RateCounters.fill(0);
    return kOk;
}

int32_t ReceiptItem(Driver &d, Item &item, int32_t wersja) {
    return SendItem(d, item,
                    UsesShortFrame(d.DeviceType, wersja) ? ItemForm::Short : ItemForm::Long);
}

int32_t ReceiptItemF(Driver &d, Item &item) {
    return SendItem(d, item, ItemForm::F);
}

int32_t PackageItem(Driver &d, int32_t param, int32_t pole1, int32_t pole2, int32_t pole3) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (!d.ReceiptOpen)
        return kReceiptNotOpen;
    if (d.Fate == ReceiptFate::Unknown)
        return SettleUnknownEnd(d);
    if (!IsSecondGeneration(d.DeviceType))
        return kCommandUnavailable;
    if (int32_t r = ReceiptStatusCheck(d); r != kOk)
        return r;
    const std::vector<uint8_t> frame = PackageFrame(param, pole1, pole2, pole3);
    if (frame.empty())
        return kBadPackageParam;
    if (int32_t r = SendData(d, kCmdPackage, 0, frame); r != kOk)
        return r;
    // Unlike the items, a package is confirmed after its data.
    uint8_t b = 0;
    if (!d.ex.ReceiveByte(b))
        return kReadTimeout;
    return b == kAck ? kOk : kNak;
}

int32_t PrintSubtotal(Driver &d) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (!d.ReceiptOpen)
        return kReceiptNotOpen;
    if (d.Fate == ReceiptFate::Unknown)
        return SettleUnknownEnd(d);
    if (!IsSecondGeneration(d.DeviceType))
        return kCommandUnavailable;
    return SendData(d, kCmdSubtotal, 0, {});
}

namespace {

// Everything ReceiptEnd sends before the close: the discount, the total, the
// payments and the extra lines, each behind a status check.
int32_t SendReceiptEnd(Driver &d, int32_t rabat) {
    if (int32_t r = ReceiptStatusCheck(d); r != kOk)
        return r;
    if (rabat >= 1 && rabat <= 99) {
        const uint8_t discount[] = {static_cast<uint8_t>(rabat)};
        if (int32_t r = SendData(d, kCmdDiscount, 0, discount); r != kOk)
            return r;
    }
    if (int32_t r = ReceiptStatusCheck(d); r != kOk)
        return r;
    if (int32_t r = SendData(d, kCmdTotal, 0, LE32(ReceiptSum(d.Receipt.RateCounters, rabat)));
        r != kOk)
        return r;
    if (int32_t r = ReceiptStatusCheck(d); r != kOk)
        return r;
    if (IsSecondGeneration(d.DeviceType)) {
        if (int32_t r = SendPayments(d); r != kOk)
            return r;
    }
    if (int32_t r = SendLines(d); r != kOk)
        return r;
    return ReceiptStatusCheck(d);
}

// The receipt is in the fiscal memory: wait for its printout. A printout that
// stops (no paper, a fault) leaves the fate for ReceiptCancel to tell.
int32_t FinishRecorded(Driver &d) {
    Recorded(d);
    const int32_t r = PrintControl(d, kModeWait, d.DeviceType);
    if (r == kOk)
        d.Fate = ReceiptFate::None;
    return r;
}

} // namespace

int32_t ReceiptEnd(Driver &d, int32_t rabat) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (!d.ReceiptOpen)
        return kReceiptNotOpen;
    if (d.Fate == ReceiptFate::Unknown) {
        // An earlier end failed: the printer's counter tells how it ended.
        bool recorded = false;
        if (int32_t r = AskRecorded(d, recorded); r != kOk)
            return r;
        return recorded ? FinishRecorded(d) : Settle(d, false);
    }
    // From here on a failure leaves the receipt for ReceiptCancel, which asks
    // the printer what became of it.
    if (int32_t r = SendReceiptEnd(d, rabat); r != kOk) {
        if (r != kReceiptCancelled)
            d.Fate = ReceiptFate::Unknown;
        return r;
    }

    const int32_t closed = Ask(d, kCmdClose, 1);
    if (closed == kNak) {
        // The printer refuses to close: the receipt is over all the same. An
        // empty receipt is simply not printed; one with items has failed.
        if (d.Receipt.ItemCount == 0) {
            d.ReceiptOpen = false;
            d.Fate = ReceiptFate::None;
            return kOk;
        }
        NotRecorded(d);
        return closed;
    }
    // An acknowledgement alone proves nothing (a stray 6 may stand in for a
    // lost answer), and a lost answer does not mean a lost receipt: the
    // counter tells.
    bool recorded = false;
    if (int32_t r = AskRecorded(d, recorded); r != kOk) {
        d.Fate = ReceiptFate::Unknown;
        return closed != kOk ? closed : r;
    }
    if (recorded)
        return FinishRecorded(d);
    d.Fate = ReceiptFate::Unknown;
    return closed != kOk ? closed : kInvalidAnswer;
}

int32_t ReceiptCancel(Driver &d) {
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    if (!d.ReceiptOpen) {
        // The answer owed after a failed end, once; otherwise no receipt.
        const ReceiptFate fate = std::exchange(d.Fate, ReceiptFate::None);
        if (fate != ReceiptFate::NotRecorded)
            return kReceiptNotOpen;
        // A printer that refused the close may still hold the receipt open:
        // end it, so that both sides agree. The sale is not recorded whatever
        // this answers; a receipt left open is ended by the next begin.
        CancelOnPrinter(d);
        return kOk;
    }
    bool recorded = false;
    if (int32_t r = AskRecorded(d, recorded); r != kOk)
        return r;
    if (recorded) {
        // Closed into the fiscal memory by an end whose answer was lost.
        Recorded(d);
        d.Fate = ReceiptFate::None;
        return kReceiptNotOpen;
    }
    int32_t r = ReceiptStatusCheck(d);
    if (r == kOk)
        r = CancelOnPrinter(d);
    else if (r == kReceiptCancelled)
        r = kOk; // the printer has given it up already
    if (r != kOk)
        return r; // the receipt stays as it was: ask again
    NotRecorded(d);
    d.Fate = ReceiptFate::None;
    // The sale is not recorded, whatever the printout of the cancellation
    // then does; the next receipt's checks find a printer that cannot go on.
    PrintControl(d, kModeWait, d.DeviceType);
    return kOk;
}

int32_t ReadTotal(Driver &d, std::string &suma) {
    suma.clear();
    if (int32_t r = TotalsPrologue(d); r != kOk)
        return r;
    uint8_t present = 0;
    if (int32_t r = RatesPresent(d, present); r != kOk)
        return r;
    if (present == 0)
        return kNoRates;
    std::array<uint64_t, 7> totals{};
    if (int32_t r = TotalsAnswer(d, totals); r != kOk)
        return r;
    uint64_t sum = 0;
    for (uint64_t t : totals)
        sum += t;
    suma = std::to_string(sum);
    return kOk;
}

int32_t ReadSelTotal(Driver &d, std::string_view litera, std::string &suma) {
    if (int32_t r = TotalsPrologue(d); r != kOk)
        return r;
    // Rates the printer does not keep count as undefined.
    Rates rates;
    rates.fill(kRateUnused);
    int32_t count = 0;
    if (int32_t r = ReadVAT(d, count, rates); r != kOk)
        return r;
    const bool isLetter = litera.size() == 1 && litera[0] >= 'A' && litera[0] <= 'G';
    const std::size_t letter = isLetter ? static_cast<std::size_t>(litera[0] - 'A') : 0;
    if (isLetter && rates[letter] == kRateUnused)
        return kRateUndefined;
    std::array<uint64_t, 7> totals{};
    if (int32_t r = TotalsAnswer(d, totals); r != kOk)
        return r;
    uint64_t value = 0;
    if (isLetter) {
        value = totals[letter];
    } else if (litera == "+") {
        for (uint64_t t : totals)
            value += t;
    } else {
        return kParameterNOutOfRange;
    }
    suma = std::to_string(value);
    return kOk;
}

} // namespace kolta::driver
