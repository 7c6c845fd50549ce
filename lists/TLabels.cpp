/*
 * Builds a table from ids to labels, out of a file's text or a host's two columns. Both ways rest
 * on TIdList numbering new ids in order: a label is appended just when its id is new, so
 * FLabels[k] belongs to id k. InputCheck applies the same splitting to lines as they arrive but
 * keeps no ids, so a repeated id comes out only in the constructor.
 */
#include "lists/TLabels.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "lists/ListFields.h"
#include "lists/TListLineCheck.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"

namespace orbitrelle {

TLabels::TLabels(std::string_view text, const std::string& fileName) {
    text = SkipByteOrderMark(text);
    const void* nul = std::memchr(text.data(), '\0', text.size());
    // Without a NUL this is the text's size, which lies below no pos, so the test in the loop
    // never holds.
    const std::size_t nulAt =
        nul == nullptr ? text.size()
                       : static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    std::vector<std::size_t> lineOf;  // by the ids' numbers
    TListSeparator separator = TListSeparator::Comma;
    TListFieldSplitter splitter(separator);
    std::string id;
    bool first = true;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const std::string_view line = NextLine(text, pos);
        ++number;
        // Tested line by line, not up front, so that an error on an earlier line is reported
        // first.
        if (start <= nulAt && nulAt < pos)
            throw LineError("The line holds a NUL byte.", fileName, number);
        if (line.empty()) continue;
        // The first line that is not blank settles the separator for the whole file.
        if (first) {
            separator = DetectSeparator(line, true);
            splitter = TListFieldSplitter(separator);
            first = false;
        }
        std::string label;
        const int count = splitter.Split(line, [&](int index, std::string_view field) {
            if (index == 0)
                id.assign(field);
            else
                label.assign(field);
            return index < 1;
        });
        // The genres after a title that a quote leaves open would become part of it.
        if (splitter.UnclosedField() >= 0)
            throw LineError(UnclosedQuote(splitter.UnclosedField() + 1), fileName, number);
        if (count < 2)
            throw LineError(
                "The line has 1 field, but a label file names an id and its label on "
                "every line.",
                fileName, number);
        // A new id gets the number known; a smaller one means that the id was there before.
        const int known = FIds.Count();
        const int k = FIds.Add(id);
        if (k < known)
            throw LineError("The id \"" + id + "\" stands on line " +
                                std::to_string(lineOf[static_cast<std::size_t>(k)]) + " already.",
                            fileName, number);
        lineOf.push_back(number);
        FLabels.push_back(std::move(label));
    }
}

TLabels::TLabels(std::span<const std::string> ids, std::span<const std::string> labels,
                 const std::string& fileName) {
    FLabels.reserve(labels.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const int known = FIds.Count();
        const int number = FIds.Add(ids[k]);
        if (number < known)
            throw LineError("The id \"" + ids[k] + "\" stands on line " +
                                std::to_string(number + 1) + " already.",
                            fileName, k + 1);
        FLabels.push_back(labels[k]);
    }
}

std::unique_ptr<TInputCheck> TLabels::InputCheck() {
    struct TState {
        bool Started = false;
        TListFieldSplitter Splitter{TListSeparator::Comma};
    };
    // The state is behind a shared pointer, so a copy of the callback goes on with the same
    // separator.
    return std::make_unique<TListLineCheck>(
        [state = std::make_shared<TState>()](std::string_view line, std::size_t) {
            if (line.empty()) return false;
            if (!state->Started) {
                state->Started = true;
                state->Splitter = TListFieldSplitter(DetectSeparator(line, true));
            }
            const int count =
                state->Splitter.Split(line, [](int index, std::string_view) { return index < 1; });
            return count < 2 || state->Splitter.UnclosedField() >= 0;
        });
}

const std::string* TLabels::Find(std::string_view id) const noexcept {
    const int k = FIds.Find(id);
    return k < 0 ? nullptr : &FLabels[static_cast<std::size_t>(k)];
}

}  // namespace orbitrelle
