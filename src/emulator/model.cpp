#include "model.h"

#include <array>

namespace kolta::emu {

RateFormat RateFormatOf(uint8_t type) {
    switch (type) {
    case 0:
    case 4:
        return RateFormat::Four;
    case 1:
    case 2:
    case 5:
        return RateFormat::Six;
    // 3, 6, 7, 8, 10, 11, 12, and "some other device", which we give the newest table.
    default:
        return RateFormat::Seven;
    }
}

int RateCount(RateFormat format) {
    switch (format) {
    case RateFormat::Four:
        return 4;
    case RateFormat::Six:
        return 6;
    case RateFormat::Seven:
        return 7;
    }
    return 7;
}

std::size_t RateTableSize(RateFormat format) {
    const auto count = static_cast<std::size_t>(RateCount(format));
    return format == RateFormat::Four ? count : 2 * count;
}

std::string_view ModelName(uint8_t type) {
    static constexpr std::array<std::string_view, kTypeCount> kNames = {
        "QZ300A 5-stawkowa",
        "QZ300A 7-stawkowa",
        "ORVIK I generacji",
        "ORVIK II generacji",
        "QZ300B 5-st. (apteczna)",
        "QZ300B 7-st. (apteczna)",
        "ORVIK F (apteczna)",
        "KOLTA SARO",
        "KOLTA SARO F",
        "INNE URZĄDZENIE",
        "KOLTA SARO E",
        "KOLTA SARO EFV",
        "KOLTA SARO F E",
    };
    return type < kTypeCount ? kNames[type] : "NIEZNANE";
}

uint8_t IdentificationByte(uint8_t type) {
    switch (type) {
    case 0:
        return 2;
    case 1:
        return 17;
    case 4:
        return 5;
    case 5:
    case 6:
    case 8:
    case 12:
        return 18;
    case 2:
    case 3:
    case 7:
    case 10:
    case 11:
        return 44;
    default:
        return 99; // no fiscal printer the driver knows
    }
}

std::optional<uint8_t> ExtendedIdentificationByte(uint8_t type) {
    switch (type) {
    // The two models of their groups that predate command 254.
    case 2:
    case 5:
        return std::nullopt;
    case 3:
        return 127; // any byte but 124, 128 and 129 reads as ORVIK II
    case 6:
        return 126; // any byte but 125 and 130 reads as ORVIK F
    case 7:
        return 124;
    case 8:
        return 125;
    case 10:
        return 128;
    case 11:
        return 129;
    case 12:
        return 130;
    // Models identified by command 255 alone never get asked.
    default:
        return std::nullopt;
    }
}

bool HasExtendedStatus(const Model &model) {
    return (model.type == 3 && model.version >= 3) || (model.type == 6 && model.version >= 6) ||
           (model.type >= 7 && model.type <= 12);
}

} // namespace kolta::emu
