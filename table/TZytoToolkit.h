#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Font.h"
#include "platform/TList.h"
#include "platform/TStringList.h"
#include "platform/TValueArray.h"

namespace orbitrelle {

// The makers' utility object: one process-wide instance (GetToolkit) of small services shared
// by the table library and the driver.
class TZytoToolkit {
  public:
    TZytoToolkit() = default;
    // Writes the debug lines, each followed by CR LF, to debug.txt beside the program file,
    // replacing it, when there is at least one line; otherwise writes nothing.
    virtual ~TZytoToolkit() noexcept(false);
    TZytoToolkit(const TZytoToolkit&) = delete;
    TZytoToolkit& operator=(const TZytoToolkit&) = delete;

    // Empties destination, then appends every item of source in order (the same list ends empty).
    template <typename T>
    void CopyList(const TList<T>& source, TList<T>& destination) {
        destination.Clear();
        for (int i = 0; i < source.Count(); ++i) destination.Add(source[i]);
    }
    // Name (exact bytes), size, height, colour, pitch and character set equal; style ignored.
    virtual bool IsSameFont(const TFont& a, const TFont& b) const;
    // |a - b| is not greater than tolerance; a difference that is not a number counts as equal.
    virtual bool EqualsWithin(double a, double b, double tolerance) const;
    virtual void AddDebugLine(std::string_view line);
    // Levels 0 (idle) to 6 (highest) set the nice value of the process and of the calling
    // thread; other levels and refusals by the system change nothing.
    virtual void SetPriorityLevel(std::int8_t level);
    // The exchange sort: every pair (i, j > i) compared once, swapped when out of order.
    virtual void SortValues(TValueArray& values, bool descending);
    // 0.0 for an empty array.
    virtual double GetMean(const TValueArray& values) const;
    // The middle element (the mean of the two middle ones) in the given order; 0.0 when empty.
    virtual double GetMedian(const TValueArray& values) const;
    // Empties fields, then adds the trimmed fields of the comma-separated line; two quote
    // characters in a row give one double quote.
    virtual void SplitCSVLine(std::string_view line, TStringList& fields) const;
    // Raises DynArrayOutOfRange, before any change, for an index outside the array.
    virtual void ExchangeValues(TValueArray& values, int i, int j);
    // The version text in the named file's version section; empty when there is none.
    virtual std::string GetFileVersion(const std::string& fileName) const;
    // "<name> <version of the running program>\n" and four notice lines, each ending in "\n".
    virtual std::string GetBanner(std::string_view programName) const;

  protected:
    virtual bool IsQuoteChar(char c) const;
    virtual bool IsDelimiterChar(char c) const;

  private:
    TStringList FDebugLines;
};

// The process-wide toolkit, created on the first call and never destroyed.
TZytoToolkit& GetToolkit();

}  // namespace orbitrelle
