// The emulator's pure parts: the print job, the rate encodings, the status
// block, the printer's code page and the command line.
#include <gtest/gtest.h>

#include "emulator/codepage.h"
#include "emulator/options.h"
#include "emulator/state.h"

namespace kolta::emu {
namespace {

// Polls the printing status n times and collects the patterns shown.
std::vector<std::string> Poll(State &s, int n) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
        // The pattern is read before the job advances, so the first entry shows the state Poll was
        // called in, and n calls move the job on exactly n times.
        seen.push_back(PrintPattern(s));
        AdvanceJob(s);
    }
    return seen;
}

using Patterns = std::vector<std::string>;

TEST(PrintJob, RunsForItsPollsAndQueuesFurtherDocuments) {
    State s = State::For({7, 1});
    s.documentFlag = false;
    StartJob(s, 2);
    StartJob(s, 1); // queued behind the first
    // Two polls plus one give three printing patterns with no idle poll between the two jobs, and
    // the fourth poll finds the printer idle.
    EXPECT_EQ(Poll(s, 4), (Patterns{"010", "010", "010", "000"}));
    StartJob(s, 0);
    EXPECT_FALSE(JobActive(s)) << "a job of no polls is done at once";
}

TEST(PrintJob, PaperOutStopsTheJobUntilPaperAndResume) {
    struct Case {
        int polls;
        int paperOutAfter;
        Patterns beforePaperOut;
        int afterResume; // polls still printing once resumed
    };
    // In the first case one of four polls prints before the paper runs out, so three remain for
    // after the resume; in the second the paper is gone before any poll, so all four remain.
    const Case cases[] = {
        {4, 1, {"110"}, 3},
        {4, 0, {}, 4},
        {2, 5, {"110", "110", "110", "110", "110"}, 1}, // the job lasts until it runs out
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.polls << " polls, paper out after " << c.paperOutAfter);
        State s = State::For({10, 1});
        StartJob(s, c.polls, c.paperOutAfter);
        EXPECT_EQ(Poll(s, static_cast<int>(c.beforePaperOut.size())), c.beforePaperOut);
        EXPECT_FALSE(s.paper);
        EXPECT_NE(StatusPrinter(s) & 0x02, 0);
        // These polls come while the job stands out of paper; the afterResume counts show that
        // they use up none of its polls.
        Poll(s, 3);
        EXPECT_FALSE(ResumeJob(s)) << "no paper yet";
        LoadPaper(s);
        // Loading paper alone leaves the job stopped, with a pattern of its own, until ResumeJob
        // is called.
        EXPECT_EQ(Poll(s, 2), (Patterns{"111", "111"}));
        EXPECT_TRUE(ResumeJob(s));
        // The expected list is afterResume printing patterns and then one idle pattern, so the job
        // ends exactly when its remaining polls run out.
        EXPECT_EQ(Poll(s, c.afterResume + 1), [&] {
            Patterns p(static_cast<std::size_t>(c.afterResume), "110");
            p.push_back("000");
            return p;
        }());
    }
}

TEST(PrintJob, StartingWithoutPaperStandsAtOnce) {
    State s = State::For({3, 3});
    s.paper = false;
    StartJob(s, 2);
    EXPECT_EQ(s.job.phase, PrintJob::Phase::PaperOut);
    LoadPaper(s);
    // Loading paper moves the job only to Stopped; as in the test above, printing waits for
    // ResumeJob.
    EXPECT_EQ(s.job.phase, PrintJob::Phase::Stopped);
}

TEST(Rates, EachFormatEncodesItsWay) {
    State s;
    s.rates = {2300, 800, kRateExempt, 0, kRateUnused, 2250, 9999};
    struct Case {
        RateFormat format;
        Bytes expected;
    };
    // Seven gives two bytes for each of the seven rates (14 bytes), Six gives two bytes for each
    // of the first six (12) and Four gives one byte for each of the first four, so rates past a
    // format's count are left out.
    const Case cases[] = {
        {RateFormat::Seven,
         {0x08, 0xFC, 0x03, 0x20, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x08, 0xCA, 0x27, 0x0F}},
        {RateFormat::Six, {0x08, 0xFC, 0x03, 0x20, 0x27, 0x10, 0x00, 0x00, 0xFF, 0x00, 0x08, 0xCA}},
        {RateFormat::Four, {23, 8, 100, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeRates(s, c.format), c.expected) << RateCount(c.format);
}

TEST(Rates, GenerationsFollowTheDeviceType) {
    // One format per type, indexed by the type byte; there are thirteen entries, and the
    // command-line tests refuse --type 13.
    const RateFormat expected[kTypeCount] = {
        RateFormat::Four,  RateFormat::Six,   RateFormat::Six,   RateFormat::Seven,
        RateFormat::Four,  RateFormat::Six,   RateFormat::Seven, RateFormat::Seven,
        RateFormat::Seven, RateFormat::Seven, RateFormat::Seven, RateFormat::Seven,
        RateFormat::Seven,
    };
    for (uint8_t t = 0; t < kTypeCount; ++t)
        EXPECT_EQ(RateFormatOf(t), expected[t]) << int(t);
}

TEST(Rates, DefinedMeansAnyRateOfTheModelInUse) {
    State s = State::For({0, 1});
    EXPECT_TRUE(RatesDefined(s));
    s.rates = {kRateUnused, kRateUnused, kRateUnused, kRateUnused, 2300, 2300, 2300};
    EXPECT_FALSE(RatesDefined(s)) << "a 4-rate printer keeps only A..D";
}

TEST(StatusBlock, ReflectsTheStateAtTheBitsTheToolReads) {
    // Each case changes one field from its State::For value and names the byte and bit of the
    // block that must follow it; setAfter false marks a bit that starts set and is cleared by the
    // change.
    struct Case {
        const char *name;
        void (*change)(State &);
        std::size_t byte;
        uint8_t bit;
        bool setAfter;
    };
    const Case cases[] = {
        {"service jumper", [](State &s) { s.serviceJumper = true; }, 1, 0x08, true},
        {"ClearRAM jumper", [](State &s) { s.clearRamJumper = true; }, 10, 0x20, true},
        {"ClearAll jumper", [](State &s) { s.clearAllJumper = true; }, 17, 0x01, true},
        {"training", [](State &s) { s.fiscal = false; }, 9, 0x20, false},
        {"no paper", [](State &s) { s.paper = false; }, 7, 0x01, true},
        {"no user data", [](State &s) { s.userData = false; }, 13, 0x01, false},
        {"no rates", [](State &s) { s.rates.fill(kRateUnused); }, 13, 0x80, false},
        {"no SD card", [](State &s) { s.sdState = 1; }, 16, 0x01, false},
        {"no customer display", [](State &s) { s.customerDisplay = false; }, 0, 0x08, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        State s = State::For({10, 1});
        Bytes before = StatusBlock(s);
        ASSERT_EQ(before.size(), kStatusBlockSize);
        // The bit must start opposite to setAfter, so each case proves that the change itself
        // moved it.
        EXPECT_EQ((before[c.byte] & c.bit) != 0, !c.setAfter);
        c.change(s);
        EXPECT_EQ((StatusBlock(s)[c.byte] & c.bit) != 0, c.setAfter);
    }
}

TEST(CodePage, PolishLettersTravelAsCodePage852) {
    const std::string all = "ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
    const Bytes cp852 = {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD,
                         0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE};
    EXPECT_EQ(Utf8ToCp852(all), cp852);
    EXPECT_EQ(Cp852ToUtf8(cp852), all);
    // The euro sign has no byte in this page, so it becomes a single '?' and the letters beside it
    // pass through.
    EXPECT_EQ(Utf8ToCp852("a€b"), (Bytes{'a', '?', 'b'}));
    EXPECT_EQ(Cp852ToUtf8({'x', 0xFF}), "x?");
}

TEST(CommandLine, ParsesEveryOption) {
    CommandLine o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--type", "8", "--version=3", "--port", "4", "--link", "/tmp/c",
                                  "--journal", "/tmp/j", "--trace", "--training", "--no-paper",
                                  "--jumper", "--no-rates", "--print-polls", "0"},
                                 o, error))
        << error;
    EXPECT_EQ(o.model.type, 8);
    EXPECT_EQ(o.model.version, 3u);
    EXPECT_EQ(o.port, 4);
    EXPECT_EQ(o.link, "/tmp/c");
    EXPECT_EQ(o.journal, "/tmp/j");
    EXPECT_TRUE(o.trace);
    // The parsed flags reach State only through InitialState: --training clears fiscal, --no-paper
    // clears paper, --jumper sets the service jumper and --no-rates leaves no rate defined.
    const State s = InitialState(o);
    EXPECT_FALSE(s.fiscal);
    EXPECT_FALSE(s.paper);
    EXPECT_TRUE(s.serviceJumper);
    EXPECT_FALSE(RatesDefined(s));
    EXPECT_EQ(s.printPolls, 0);

    const State plain = InitialState(CommandLine{});
    EXPECT_TRUE(plain.fiscal && plain.paper && RatesDefined(plain) && !plain.serviceJumper);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    // The list covers a type past the table, an option cut off before its value, a non-number,
    // ports on both sides of the accepted range, a negative poll count, an unknown option, a value
    // on a flag and a version one above the 32-bit range (4294967296 is 2^32).
    const std::vector<std::vector<std::string>> bad = {
        {"--type", "13"}, {"--type"},        {"--type", "x"},
        {"--port", "0"},  {"--port", "100"}, {"--print-polls", "-1"},
        {"--frobnicate"}, {"--trace=1"},     {"--version", "4294967296"},
    };
    for (const auto &args : bad) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        CommandLine o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace kolta::emu
