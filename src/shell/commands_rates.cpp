// Podatki: reading the printer's tax rates, and the rates dialog that writes them.
#include <array>

#include "dialogs/odczyt_stawek.h"
#include "dialogs/stawki_podatkowe.h"
#include "driver/rates.h"
#include "driver/results.h"
#include "shell/checks.h"
#include "shell/command_blocks.h"
#include "shell/commands.h"
#include "shell/text.h"
#include "shell/texts.h"
#include "shell/tool.h"

namespace kolta::shell {

namespace {

constexpr uint8_t kCmdReceiptCounters = 0xF7;
constexpr uint8_t kReceiptCountersAnswer = 8;

bool SaroE(uint8_t type) {
    return type >= 10 && type <= 12;
}
// The printers whose rates the tool writes.
bool TakesRates(uint8_t type) {
    return type != 0 && type != 4 && type != driver::kTypeOther;
}

} // namespace

void Odczyt1Click(Tool &tool) {
    CommandEnd end(tool);
    uint8_t type = 0;
    if (!Preamble(tool, type) || !CmosCheck(tool))
        return;
    int32_t count = 0;
    driver::Rates rates;
    rates.fill(driver::kRateUnused);
    if (int32_t r = driver::ReadVAT(tool.Driver(), count, rates); r != driver::kOk) {
        ErrorReport(tool, r);
        return;
    }
    tool.State().LastReadRates = rates;
    auto &window = tool.Form<TfOdczytStawek>();
    window.ShowRates(count, rates);
    tool.ArrowCursor();
    tool.ShortBeep();
    tool.ExecModal(window);
}

void Zapis1Click(Tool &tool) {
    CommandEnd end(tool);
    driver::Driver &d = tool.Driver();
    MessageService &msg = tool.Messages();
    uint8_t type = 0;
    if (!Preamble(tool, type))
        return;
    if (!TakesRates(type)) {
        msg.Error(Utf8(texts::kNotSecondGenerationDot));
        return;
    }
    if (SaroE(type)) {
        // The SARO E family takes no rates while cancelled receipts wait for the daily report.
        std::array<uint8_t, driver::kBufferSize> answer{};
        std::array<uint8_t, driver::kBufferSize> none{};
        const int32_t r = d.ex.Exchange(kCmdReceiptCounters, kReceiptCountersAnswer, 0,
                                        answer.data(), none.data());
        if (r != driver::kOk) {
            ErrorReport(tool, r);
            return;
        }
        if (answer[0] != 0 || answer[1] != 0) {
            msg.Error(Utf8(texts::kCancelledReceiptsNotZero));
            return;
        }
    } else {
        int reason = 0;
        bool failed = false;
        if (!CheckPrinterReady(tool, reason, failed)) {
            if (!failed)
                msg.Error(ReadyMessage(reason));
            return;
        }
    }
    int32_t count = 0;
    driver::Rates rates;
    rates.fill(driver::kRateUnused);
    if (int32_t r = driver::ReadVAT(d, count, rates); r != driver::kOk) {
        ErrorReport(tool, r);
        return;
    }
    auto &window = tool.Form<TfStawkiPodatkowe>();
    window.FillRates(rates, type);
    // Every rate is remembered, G too: a changed G must never pass for unchanged.
    // The six-rate printers sell exempt goods under G, which the dialog fixes so.
    if (type == 1 || type == 2 || type == 5)
        rates[6] = driver::kRateExempt;
    tool.State().LastReadRates = rates;
    tool.ArrowCursor();
    tool.ExecModal(window);
}

} // namespace kolta::shell
