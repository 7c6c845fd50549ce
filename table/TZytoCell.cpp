#include "table/TZytoCell.h"

#include "platform/Exceptions.h"

namespace orbitrelle {

TZytoCell::TZytoCell(double value) : FValue(value), FAvailable(true) {}

// Through the virtual Assign, so that a cell class that copies more than these fields need only
// override Assign.
TZytoCell::TZytoCell(const TZytoCell& source) { Assign(source); }

void TZytoCell::RaiseUnavailable() { throw EInvalidArgument("The cell's value is unavailable."); }

void TZytoCell::SetAvailable(bool available) { FAvailable = available; }

double TZytoCell::GetExtraValue() const { return FExtraValue; }

void TZytoCell::SetExtraValue(double value) { FExtraValue = value; }

void TZytoCell::Assign(const TZytoCell& source) {
    FValue = source.FValue;
    FAvailable = source.FAvailable;
    FExtraValue = source.FExtraValue;
}

}  // namespace orbitrelle
