/*
 * Collects a program's options through chained calls and then reads the arguments against them in
 * one pass. Flag and Value store pointers to the caller's variables, which Read sets as it goes,
 * so what came before a misfit or an answer stays set.
 */
#include "program/TCommandLine.h"

#include <algorithm>

namespace orbitrelle {

TCommandLine& TCommandLine::Flag(std::string_view name, bool& given, TRepeat repeat) {
    // Value stays null here and Flag stays null in an option with a value; Read tells the two
    // kinds apart by that.
    FOptions.push_back({.Name = name, .Flag = &given, .Repeat = repeat});
    return *this;
}

TCommandLine& TCommandLine::Value(std::string_view name, std::optional<std::string>& value) {
    FOptions.push_back({.Name = name, .Value = &value});
    return *this;
}

TCommandLine& TCommandLine::Answer(std::string_view name) {
    FAnswers.push_back(name);
    return *this;
}

TCommandLine& TCommandLine::MostPositional(std::size_t most) {
    FMostPositional = most;
    return *this;
}

TCommandLine::TRead TCommandLine::Read(const std::vector<std::string>& arguments) const {
    TRead read;
    const auto misfit = [&] {
        read.Fits = false;
        return read;
    };
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // Answers are looked for before anything else, but an argument taken as an option's value
        // is skipped by ++k below and never compared.
        if (std::find(FAnswers.begin(), FAnswers.end(), argument) != FAnswers.end()) {
            read.Answered = argument;
            return read;
        }
        if (!argument.starts_with("--")) {
            // Checked before the push, so the size never passes the most; with a most of 2, the
            // third positional argument is the misfit.
            if (read.Positional.size() == FMostPositional) return misfit();
            read.Positional.push_back(argument);
            continue;
        }
        const auto option = std::find_if(FOptions.begin(), FOptions.end(),
                                         [&](const TOption& o) { return o.Name == argument; });
        if (option == FOptions.end()) return misfit();
        if (option->Flag != nullptr) {
            // The caller's variable doubles as the record that the flag was given, so it must be
            // false before the reading.
            if (*option->Flag && option->Repeat == TRepeat::Once) return misfit();
            *option->Flag = true;
        } else {
            // The second test keeps ++k within the arguments: an option standing last has no value
            // to take.
            if (option->Value->has_value() || k + 1 == arguments.size()) return misfit();
            *option->Value = arguments[++k];
        }
    }
    return read;
}

}  // namespace orbitrelle
