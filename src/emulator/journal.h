// The paper the emulated printer prints on: every document, as UTF-8 text, kept
// in memory and, when asked, appended to a file as it is printed.
#pragma once

#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kolta::emu {

class PrintJournal {
public:
    // Appends one document.
    void Print(std::string_view document);

    std::vector<std::string> Documents() const;
    // Every document in order, each ending with a line feed.
    std::string Text() const;
    std::size_t Count() const;
    void Clear();

    // From now on every document is also appended to this file (which is
    // created if needed). False when the file cannot be opened.
    bool AppendToFile(const std::string &path);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> documents_;
    std::ofstream file_;
};

} // namespace kolta::emu
