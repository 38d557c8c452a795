/*
 * Keeps every printed document in memory under one mutex. Once AppendToFile has opened a file,
 * each new document is also written to it, followed by a cut line.
 */
#include "journal.h"

namespace kolta::emu {

namespace {

// "ABC" becomes "ABC\n", "ABC\n" is left as it is, and an empty document becomes a single line
// feed.
std::string Terminated(std::string_view document) {
    std::string text(document);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

} // namespace

void PrintJournal::Print(std::string_view document) {
    std::lock_guard lock(mutex_);
    documents_.push_back(Terminated(document));
    if (file_.is_open()) {
        // A cut line between documents, as the paper would show it.
        file_ << documents_.back() << "----------------------------------------\n";
        file_.flush();
    }
}

std::vector<std::string> PrintJournal::Documents() const {
    std::lock_guard lock(mutex_);
    return documents_;
}

std::string PrintJournal::Text() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string &d : documents_)
        all += d;
    return all;
}

std::size_t PrintJournal::Count() const {
    std::lock_guard lock(mutex_);
    return documents_.size();
}

void PrintJournal::Clear() {
    std::lock_guard lock(mutex_);
    // Only the memory is emptied; whatever was written to the file stays.
    documents_.clear();
}

bool PrintJournal::AppendToFile(const std::string &path) {
    std::lock_guard lock(mutex_);
    if (file_.is_open())
        file_.close();
    // Documents printed before the file was opened are not copied into it. Binary mode writes the
    // text byte for byte.
    file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return file_.is_open();
}

} // namespace kolta::emu
