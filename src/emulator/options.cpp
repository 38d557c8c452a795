/*
 * Turns the emulator's argument list into a CommandLine, and that into the printer's starting
 * State. ParseCommandLine walks the arguments once. It accepts each value-taking option either as
 * "--name=value" or with the value in the next argument, and it stops at the first problem with a
 * message in error. InitialState starts from State::For for the chosen model, then overrides mode,
 * paper, jumper, rates and print-poll count from the parsed fields.
 */
#include "options.h"

#include <charconv>
#include <limits>

namespace kolta::emu {

namespace {

// Accepts only a whole unsigned decimal within [low, high]; on failure out is left untouched.
// Because the target is unsigned long long, from_chars refuses a sign, so "-1" fails. Trailing
// text fails because ptr must reach end, and too many digits fail with an error code. The range
// test runs in unsigned long long, so "13" against a high of 12 fails before the narrowing cast.
template <typename T> bool ParseNumber(const std::string &text, T low, T high, T &out) {
    unsigned long long v = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty() ||
        v < static_cast<unsigned long long>(low) || v > static_cast<unsigned long long>(high))
        return false;
    out = static_cast<T>(v);
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string> &args, CommandLine &out, std::string &error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only "--" options split at '=': "--port=3" becomes name "--port" and value "3". "-h=x"
        // keeps its whole text as the name and ends as an unknown option. "--trace=" has an empty
        // attached value, which flag then refuses.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        // Uses the attached value when there is one, otherwise consumes the next argument and
        // advances i past it. Any next argument is taken, so "--link --trace" links to a path
        // named "--trace".
        auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Always returns false, so a branch can return it directly after a failed parse.
        auto bad = [&](const char *what) {
            error = "bad value for " + name + ": '" + value + "' (" + what + ")";
            return false;
        };
        // A switch given twice simply stays true; only an attached "=value" is an error.
        auto flag = [&](bool &target) {
            if (hasValue) {
                error = name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };

        if (name == "--help" || name == "-h") {
            if (!flag(out.help))
                return false;
        } else if (name == "--type") {
            if (!takeValue())
                return false;
            // kTypeCount - 1 is 12, so all thirteen types 0..12 pass, 9 included.
            if (!ParseNumber<uint8_t>(value, 0, kTypeCount - 1, out.model.type))
                return bad("0 to 12");
        } else if (name == "--version") {
            if (!takeValue())
                return false;
            // The full 32-bit range is allowed; larger numbers fail the range test instead of
            // wrapping.
            if (!ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(),
                                       out.model.version))
                return bad("a whole number");
        } else if (name == "--port") {
            if (!takeValue())
                return false;
            // Port 0 and three-digit numbers are refused.
            if (!ParseNumber<uint8_t>(value, 1, 99, out.port))
                return bad("1 to 99");
        } else if (name == "--print-polls") {
            if (!takeValue())
                return false;
            if (!ParseNumber<int>(value, 0, 1000000, out.printPolls))
                return bad("0 to 1000000");
        } else if (name == "--link") {
            if (!takeValue())
                return false;
            // An empty path such as "--link=" is refused; any other text is stored unchecked.
            if (value.empty())
                return bad("a path");
            out.link = value;
        } else if (name == "--journal") {
            if (!takeValue())
                return false;
            if (value.empty())
                return bad("a path");
            out.journal = value;
        } else if (name == "--trace") {
            if (!flag(out.trace))
                return false;
        } else if (name == "--training") {
            if (!flag(out.training))
                return false;
        } else if (name == "--no-paper") {
            if (!flag(out.noPaper))
                return false;
        } else if (name == "--jumper") {
            if (!flag(out.jumper))
                return false;
        } else if (name == "--no-rates") {
            if (!flag(out.noRates))
                return false;
        } else {
            // Quotes args[i] whole, "=value" included, since name may have been cut at the '='.
            error = "unknown option " + args[i];
            return false;
        }
    }
    // An empty argument list succeeds and leaves every default in place.
    return true;
}

std::string UsageText() {
    return R"(Usage: kolta-emulator [options]

Plays a KOLTA fiscal printer on a pseudo-terminal, so that the driver, the
service tool or a point-of-sale program can be run without hardware. It prints
the KOLTA_COM<n> setting that points the driver at it, then "ready", and serves
until interrupted (SIGINT or SIGTERM).

Model:
  --type N          device type 0..12 (default 10, SARO E):
                      0 QZ300A 5-rate   1 QZ300A 7-rate   2 ORVIK I
                      3 ORVIK II        4 QZ300B 5-rate   5 QZ300B 7-rate
                      6 ORVIK F         7 SARO            8 SARO F
                      9 other device   10 SARO E         11 SARO EFV
                     12 SARO F E       (10 and 11 from version 2: SARO TE)
  --version N       device version (default 1)

Line:
  --link PATH       make PATH a symbolic link to the pseudo-terminal (removed on exit)
  --port N          the n of the KOLTA_COM<n> line printed (default 1)
  --trace           hex trace of every byte received (<) and sent (>) on stderr

State at start:
  --training        training mode instead of fiscal mode
  --no-paper        no paper loaded
  --jumper          service jumper in service position
  --no-rates        no tax rates defined
  --print-polls N   status polls a printout takes before it is done (default 3)

Output:
  --journal FILE    append every printed document to FILE as text (UTF-8)
  --help            show this text
)";
}

State InitialState(const CommandLine &options) {
    State s = State::For(options.model);
    s.fiscal = !options.training;
    s.paper = !options.noPaper;
    s.serviceJumper = options.jumper;
    // fill marks every slot of the array unused, including slots beyond the model's RateCount.
    if (options.noRates)
        s.rates.fill(kRateUnused);
    // Copied as parsed, so 0 polls is possible.
    s.printPolls = options.printPolls;
    return s;
}

} // namespace kolta::emu
