#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrelle {

// The options of a program and the arguments between them, read in one way for every program of
// the suite. An argument that starts with "--" is an option, any other a positional argument.
// Reading goes in order and stops at the first argument that does not fit (an unknown option, a
// flag given twice that may not be, an option with a value given twice or last, a positional
// argument past the most) or at the first answer (--help, --version: answered wherever an option
// may stand, whatever follows). What the positional arguments must be, and how options go
// together, the program checks after. Names and the variables they set outlive the reading.
class TCommandLine {
  public:
    enum class TRepeat { Once, Any };

    // A flag: given is set once it stands.
    TCommandLine& Flag(std::string_view name, bool& given, TRepeat repeat);
    // An option with a value, the argument that follows it whatever it is; given once at most.
    TCommandLine& Value(std::string_view name, std::optional<std::string>& value);
    // An option that ends the reading, for the program to answer.
    TCommandLine& Answer(std::string_view name);
    // At most this many positional arguments (any by default).
    TCommandLine& MostPositional(std::size_t most);

    struct TRead {
        bool Fits = true;                     // false at the first argument that does not fit
        std::optional<std::string> Answered;  // the answer's name, when one stood before
        std::vector<std::string> Positional;  // in their order
    };
    // Reads arguments into the variables the options name.
    TRead Read(const std::vector<std::string>& arguments) const;

  private:
    struct TOption {
        std::string_view Name;
        bool* Flag = nullptr;
        TRepeat Repeat = TRepeat::Once;
        std::optional<std::string>* Value = nullptr;
    };
    std::vector<TOption> FOptions;
    std::vector<std::string_view> FAnswers;
    std::size_t FMostPositional = static_cast<std::size_t>(-1);
};

}  // namespace orbitrelle
