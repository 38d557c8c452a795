// The receipt the printer is issuing: the frames of the item, package,
// payment and line commands, the printer's own arithmetic on them, and the
// reasons it gives a receipt up. Pure: the printer keeps one Receipt in its
// State and the commands work on it.
//
// Nothing the driver sends inside a receipt is answered, except the package,
// the close and the cancel: what the printer cannot take it refuses by giving
// the whole receipt up (status 149 bit 4, the reason in status 80), which the
// driver learns at its next status check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kolta::emu {

using Bytes = std::vector<uint8_t>;

// Rate letters A..G, indexed 0..6.
inline constexpr std::size_t kLetters = 7;
using LetterTotals = std::array<uint64_t, kLetters>;

// The rate byte of the item commands: 1..4 are A..D, 5 is G, 6 is E, 7 is F.
std::optional<std::size_t> LetterOfWireRate(uint8_t wire);
inline char LetterName(std::size_t letter) {
    return static_cast<char>('A' + letter);
}

// Why the printer gave a receipt up: the character status 80 reports.
inline constexpr uint8_t kCancelFault = 'A';      // a fault of the printer's own
inline constexpr uint8_t kCancelBadEntry = 'T';   // an item, discount or payment it cannot take
inline constexpr uint8_t kCancelWrongTotal = 'S'; // the total sent is not its own sum
inline constexpr uint8_t kCancelClose = 'Z';      // the close was refused

// The item frames: command 0x06 with a 28-character name, 49 bytes (or 51
// bytes on the pharmacy printers, without the message digit and with a
// trailing '0'), and command 0x05 with a 40-character name, 61 bytes.
enum class ItemForm { Short, F, Long };
std::size_t FrameSize(ItemForm form);

struct SoldItem {
    bool isVoid = false;
    std::string name;      // UTF-8, padding removed
    uint32_t quantity = 0; // with `decimals` implied decimal places
    uint8_t decimals = 0;
    std::string unit; // UTF-8, padding removed
    uint32_t price = 0;
    uint8_t wireRate = 0;
    uint32_t value = 0;
};

// None when the bytes are no item frame: a sign other than ' ' or '-', or no
// ESC in front of the rate.
std::optional<SoldItem> ParseItemFrame(const Bytes &frame, ItemForm form);

// quantity x price / 10^decimals, an exact half rounded up (decimals 0..4).
uint64_t ItemValue(uint32_t quantity, uint8_t decimals, uint32_t price);
// A rate's total less `percent`, an exact half rounded down; percent outside
// 1..99 leaves it whole.
uint64_t Discounted(uint64_t total, int percent);

// A returnable package (command 0x17, 10 bytes): " S"/" Z" a package issued
// or taken back, "-S"/"-Z" the same voided; then its number, the count (16
// bits each) and the amount (32 bits), little-endian.
struct Package {
    bool isVoid = false;
    bool returned = false;
    uint16_t number = 0;
    uint16_t count = 0;
    uint32_t amount = 0;
};
std::optional<Package> ParsePackageFrame(const Bytes &frame);

// Commands 0x81 and 0x82 (18 bytes): the slot 1..4, a 13-character name and
// an amount. The printer takes 0x81's amount as the sum paid in that form and
// 0x82's as the change given back in it.
struct PaymentFrame {
    uint8_t slot = 0;
    std::string name; // UTF-8, padding removed
    uint32_t amount = 0;
};
std::optional<PaymentFrame> ParsePaymentFrame(const Bytes &frame);

struct Payment {
    uint8_t slot = 0;
    std::string name;
    uint32_t paid = 0;
    uint32_t change = 0;
};

// Command 0x09: '0' plus the kind (0..15), the text, a line feed. The bytes
// come without the line feed; none when the kind is out of range.
struct ExtraLine {
    uint8_t kind = 0;
    std::string text; // UTF-8
};
std::optional<ExtraLine> ParseLineFrame(const Bytes &frame);
// The longest line frame the printer reads before giving up on the line feed.
inline constexpr std::size_t kMaxLineFrame = 256;

// One line of the receipt's body, in the order the commands came.
struct Entry {
    enum class Kind { Item, Package, Subtotal };
    Kind kind = Kind::Item;
    SoldItem item;
    Package package;
    uint64_t subtotal = 0;
};

struct Receipt {
    bool open = false;
    std::vector<Entry> entries;
    LetterTotals totals{}; // per letter, voids taken off
    int items = 0;         // item commands taken, sales and voids
    int discount = 0;      // percent; 0: none
    bool totalConfirmed = false;
    std::vector<Payment> payments;
    std::vector<ExtraLine> lines;
};

// The totals after the receipt's discount, and their sum: the total the
// driver must send with command 0x07.
LetterTotals DiscountedTotals(const Receipt &r);
uint64_t ReceiptSum(const Receipt &r);
// The sum before the discount (what a subtotal shows).
uint64_t GrossSum(const Receipt &r);

} // namespace kolta::emu
