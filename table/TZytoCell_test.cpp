/*
 * Checks the cell's contract: availability, value and extra value are three separate states, and
 * only storing a value changes two of them at once. Reading an unavailable cell must raise, while
 * the number behind it survives and can be brought back.
 */
#include "table/TZytoCell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Exceptions.h"

namespace orbitrelle {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(TZytoCellTest, NewCellIsUnavailableWithExtraValueMinusOne) {
    const TZytoCell cell;
    EXPECT_FALSE(cell.IsAvailable());
    EXPECT_EQ(cell.GetExtraValue(), -1.0);
    EXPECT_THAT([&] { cell.GetValue(); },
                ThrowsMessage<EInvalidArgument>(StrEq("The cell's value is unavailable.")));
    // Its math-error family is part of the contract.
    EXPECT_THROW(cell.GetValue(), EMathError);
    // The same exception must also be catchable by handlers of this wider type.
    EXPECT_THROW(cell.GetValue(), EExternal);
}

TEST(TZytoCellTest, CellMadeWithValue) {
    const TZytoCell cell(2.5);
    EXPECT_TRUE(cell.IsAvailable());
    EXPECT_EQ(cell.GetValue(), 2.5);
    EXPECT_EQ(cell.GetExtraValue(), -1.0);
}

TEST(TZytoCellTest, AvailabilityKeepsTheStoredValue) {
    TZytoCell cell;
    // Nothing was ever stored, so the initial 0.0 shows.
    cell.SetAvailable(true);
    EXPECT_EQ(cell.GetValue(), 0.0);

    cell.SetValue(2.5);
    cell.SetAvailable(false);
    EXPECT_THROW(cell.GetValue(), EInvalidArgument);
    cell.SetAvailable(true);
    EXPECT_EQ(cell.GetValue(), 2.5);
}

TEST(TZytoCellTest, ValueAndExtraValueAreIndependent) {
    TZytoCell cell;
    cell.SetExtraValue(7.0);
    EXPECT_FALSE(cell.IsAvailable());
    cell.SetValue(3.0);
    EXPECT_EQ(cell.GetExtraValue(), 7.0);
    cell.SetExtraValue(8.0);
    EXPECT_EQ(cell.GetValue(), 3.0);
}

TEST(TZytoCellTest, CopyAndAssignTakeStateValueAndExtraValue) {
    TZytoCell source;
    source.SetValue(4.5);
    // Hidden on purpose: the copies must carry the 4.5 although it cannot be read until they are
    // made available again.
    source.SetAvailable(false);
    source.SetExtraValue(9.0);

    TZytoCell copy(source);
    EXPECT_FALSE(copy.IsAvailable());
    EXPECT_EQ(copy.GetExtraValue(), 9.0);
    copy.SetAvailable(true);
    EXPECT_EQ(copy.GetValue(), 4.5);

    // Starts available with other numbers, so Assign has to change all three fields.
    TZytoCell target(1.0);
    target.Assign(source);
    EXPECT_FALSE(target.IsAvailable());
    EXPECT_EQ(target.GetExtraValue(), 9.0);
    target.SetAvailable(true);
    EXPECT_EQ(target.GetValue(), 4.5);
}

}  // namespace
}  // namespace orbitrelle
