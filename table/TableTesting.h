#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TList.h"
#include "platform/TStringList.h"
#include "table/TZytoPrimitiveTable.h"
#include "table/TableOf.h"
#include "testing/TextOf.h"

// Helpers shared by the table's tests.
namespace orbitrelle::table_testing {

inline void Fill(TStringList& list, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) list.Add(line);
}

using testing_support::LinesOf;
using testing_support::Render;
using testing_support::TableOf;

inline std::vector<TZytoCell*> Items(const TCellList& list) {
    std::vector<TZytoCell*> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

inline std::vector<double> Values(const TCellList& list) {
    std::vector<double> values;
    for (int i = 0; i < list.Count(); ++i) values.push_back(list[i]->GetValue());
    return values;
}

// Counts its destructions, to show when a table or a store frees a cell it adopted.
class TCountedCell : public TZytoCell {
  public:
    TCountedCell(double value, int& destroyed) : TZytoCell(value), FDestroyed(destroyed) {}
    ~TCountedCell() override { ++FDestroyed; }

  private:
    int& FDestroyed;
};

}  // namespace orbitrelle::table_testing
