/*
 * Words the messages of the error classes and stores beside them what is known of the place.
 * EFOpenError, EFCreateError and EOutOfMemory set NamesItsFile as they are made, while LineError
 * leaves the message as it is and puts the place into File and Line.
 */
#include "platform/Exceptions.h"

namespace orbitrelle {

namespace {
std::string OutOfBounds(int index) {
    return "List index out of bounds (" + std::to_string(index) + ").";
}
}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

Exception LineError(const std::string& message, const std::string& fileName, std::size_t line) {
    Exception error(message);
    error.Context().File = fileName;
    error.Context().Line = static_cast<int>(line);
    return error;
}

EListError::EListError(int index) : EListError(OutOfBounds(index), index) {}

// Hands its own text to the message constructor of EListError, so index 7 reads the same from both
// classes: List index out of bounds (7).
EStringListError::EStringListError(int index) : EListError(OutOfBounds(index), index) {}

EFOpenError::EFOpenError(const std::string& fileName, const std::string& reason)
    : Exception("Cannot open file " + Quoted(fileName) + ": " + reason + ".") {
    Context().NamesItsFile = true;
}

EFCreateError::EFCreateError(const std::string& fileName, const std::string& reason)
    : Exception("Cannot create file " + Quoted(fileName) + ": " + reason + ".") {
    Context().NamesItsFile = true;
}

EOutOfMemory::EOutOfMemory(const std::string& message) : Exception(message) {
    Context().NamesItsFile = true;
}

DynArrayOutOfRange::DynArrayOutOfRange(int index, int length)
    : Exception("Index " + std::to_string(index) + " is outside the array of length " +
                std::to_string(length) + "."),
      FIndex(index),
      FLength(length) {}

}  // namespace orbitrelle
