/*
 * Holds the lowest index reported and its exception under one mutex, so concurrent reports leave a
 * matching pair.
 */
#include "platform/TFirstError.h"

namespace orbitrelle {

void TFirstError::Keep(std::size_t index) noexcept {
    const std::lock_guard lock(FMutex);
    // An equal index keeps the earlier error.
    if (index >= FIndex) return;
    FIndex = index;
    FError = std::current_exception();
}

std::size_t TFirstError::Index() const noexcept {
    const std::lock_guard lock(FMutex);
    return FIndex;
}

void TFirstError::Raise() const {
    const std::lock_guard lock(FMutex);
    if (FError) std::rethrow_exception(FError);
}

}  // namespace orbitrelle
