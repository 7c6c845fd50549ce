#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/TStringList.h"

namespace orbitrelle {

// A text line list whose IndexOf goes through a hash index over the names with ASCII letters
// upper-cased (TextHashUpper, which no name can steer). Appending keeps the index current; any
// other change marks it stale and the next lookup rebuilds it. Where a name (letter case ignored)
// stands twice, IndexOf gives the highest index; a missing name gives -1.
class THashedStringList : public TStringList {
  public:
    THashedStringList() = default;

    int IndexOf(std::string_view name) const override;

  protected:
    void Changed() override;

  private:
    void Rebuild() const;
    void Insert(int index) const;

    // Open addressing over line indices; -1 marks a free slot.
    mutable std::vector<std::int32_t> FSlots;
    mutable int FIndexed = 0;  // lines 0 .. FIndexed - 1 are in FSlots
    mutable bool FStale = true;
};

}  // namespace orbitrelle
