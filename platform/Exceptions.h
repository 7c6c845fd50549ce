#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbitrelle {

// Where an error was met, as far as the code that saw it knows. Filled in on the way up by
// whoever knows more (the loader knows the file, a writer the row and column); the driver prints
// it next to the message, never inside it.
struct ErrorContext {
    std::string File;                // empty when unknown
    int Line = 0;                    // 1-based line in File (or in the lines given); 0 when unknown
    std::optional<std::string> Row;  // row name of the cell concerned
    std::optional<std::string> Column;  // column name of the cell concerned
    bool NamesItsFile = false;          // the message itself says where, so no file precedes it
};

// Root of the error hierarchy. what() is the message text exactly as the system words it.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message), FMessage(message) {}

    // The message whole: what() ends at a NUL byte that a quoted name may hold.
    const std::string& Message() const noexcept { return FMessage; }
    ErrorContext& Context() noexcept { return FContext; }
    const ErrorContext& Context() const noexcept { return FContext; }

  private:
    std::string FMessage;
    ErrorContext FContext;
};

// The text in double quotes, as messages name a file, an id or a value (nothing escaped).
std::string Quoted(std::string_view text);

// An Exception of message met at line (1-based; 0 for none) of the file fileName.
Exception LineError(const std::string& message, const std::string& fileName, std::size_t line);

// Text that is not a number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A list refused an index; Index() is the refused index.
class EListError : public Exception {
  public:
    explicit EListError(int index);
    // A clearer sentence where the caller knows why the index was refused.
    EListError(const std::string& message, int index) : Exception(message), FIndex(index) {}
    int Index() const noexcept { return FIndex; }

  private:
    int FIndex;
};

// A text line list refused an index.
class EStringListError : public EListError {
  public:
    explicit EStringListError(int index);
    // A clearer sentence where the caller knows why the index was refused.
    EStringListError(const std::string& message, int index) : EListError(message, index) {}
};

// A file that cannot be opened or read. The message names the file.
class EFOpenError : public Exception {
  public:
    EFOpenError(const std::string& fileName, const std::string& reason);
};

// A file that cannot be created or written completely. The message names the file.
class EFCreateError : public Exception {
  public:
    EFCreateError(const std::string& fileName, const std::string& reason);
};

// The hardware/math family: EExternal <- EMathError <- EInvalidArgument.
class EExternal : public Exception {
  public:
    using Exception::Exception;
};

class EMathError : public EExternal {
  public:
    using EExternal::EExternal;
};

class EInvalidArgument : public EMathError {
  public:
    using EMathError::EMathError;
};

// A value array refused an index outside 0 .. Length() - 1.
class DynArrayOutOfRange : public Exception {
  public:
    DynArrayOutOfRange(int index, int length);
    int Index() const noexcept { return FIndex; }
    int Length() const noexcept { return FLength; }

  private:
    int FIndex;
    int FLength;
};

// Memory ran out; the message says what was being done, and so where.
class EOutOfMemory : public Exception {
  public:
    explicit EOutOfMemory(const std::string& message);
};

}  // namespace orbitrelle
