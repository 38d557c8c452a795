/*
 * Turns exchange records into one text line each and builds the handler a trace setting asks for:
 * none, standard error, or lines appended to a named file. FormatTrace writes a fixed-width head
 * (seconds since the handler was made, operation, kind and command, result, duration in
 * milliseconds) and then the moved bytes in hex, grouped by direction. TraceHandlerFor takes the
 * start time once, so every line of one handler counts from the same moment. The file handler
 * holds its FILE through a shared_ptr, so each copy of the returned std::function keeps the file
 * open until the last copy is gone.
 */
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace kolta::driver {

std::string FormatTrace(const ExchangeTrace &record, TraceClock::time_point since) {
    using Seconds = std::chrono::duration<double>;
    using Millis = std::chrono::duration<double, std::milli>;

    // The longest text written here is "frame 255", nine characters and the terminator, so 16
    // bytes always fit.
    char what[16];
    switch (record.kind) {
    case ExchangeTrace::Kind::Command:
        std::snprintf(what, sizeof what, "cmd %u", static_cast<unsigned>(record.command));
        break;
    case ExchangeTrace::Kind::Frame:
        std::snprintf(what, sizeof what, "frame %u", static_cast<unsigned>(record.command));
        break;
    case ExchangeTrace::Kind::More:
        std::snprintf(what, sizeof what, "more");
        break;
    }
    // An empty operation is printed as "-", so the columns of the line still split on spaces.
    const std::string operation(record.operation.empty() ? "-" : record.operation);

    char head[160];
    std::snprintf(head, sizeof head, "kolta %11.6f %-20s %-9s = %-4d %9.3f ms ",
                  Seconds(record.start - since).count(), operation.c_str(), what,
                  static_cast<int>(record.result), Millis(record.took).count());
    std::string line(head);

    // The bytes in the order they moved; each change of direction starts a group.
    static constexpr char kHex[] = "0123456789ABCDEF";
    bool first = true;
    bool sent = false;
    for (const ExchangeTrace::Byte &b : record.bytes) {
        // A group mark is written for the first byte and at each change of direction: bytes sent
        // 1B 23, then 06 received, give "> 1B 23 < 06".
        if (first || b.sent != sent) {
            line += first ? "" : " ";
            line += b.sent ? '>' : '<';
            sent = b.sent;
            first = false;
        }
        line += ' ';
        // High nibble first, then low: 0x1B gives '1' and then 'B'.
        line += kHex[b.value >> 4];
        line += kHex[b.value & 0x0F];
    }
    if (first)
        line += "(nothing moved)";
    return line;
}

ExchangeTraceHandler TraceHandlerFor(const char *setting, std::string &error) {
    error.clear();
    // A null setting is treated the same as an unset or empty one.
    const std::string value = setting != nullptr ? setting : "";
    if (value.empty() || value == "0")
        return {};
    const TraceClock::time_point since = TraceClock::now();
    if (value == "1") {
        return [since](const ExchangeTrace &r) {
            std::fprintf(stderr, "%s\n", FormatTrace(r, since).c_str());
        };
    }
    // The e in the mode asks glibc to open the file close-on-exec. The deleter checks for null
    // because a shared_ptr built with a deleter calls it even when it holds a null pointer.
    std::shared_ptr<std::FILE> file(std::fopen(value.c_str(), "ae"), [](std::FILE *f) {
        if (f != nullptr)
            std::fclose(f);
    });
    if (!file) {
        // errno is read straight after the failed fopen, before anything else can change it.
        error = "cannot open the trace file " + value + ": " + std::strerror(errno);
        return {};
    }
    return [since, file](const ExchangeTrace &r) {
        // One write and a flush per line: the trace must survive a crash, and
        // several programs may append to one file.
        const std::string line = FormatTrace(r, since) + "\n";
        std::fwrite(line.data(), 1, line.size(), file.get());
        std::fflush(file.get());
    };
}

} // namespace kolta::driver
