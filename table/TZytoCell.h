#pragma once

namespace orbitrelle {

// One cell of a named matrix: a number that may be absent ("unavailable"). Making a cell
// unavailable keeps its value, so making it available again brings that value back. The extra
// value is carried for users of the cell and never interpreted.
class TZytoCell {
  public:
    TZytoCell() = default;               // unavailable, value 0.0, extra value -1.0
    explicit TZytoCell(double value);    // available with value, extra value -1.0
    TZytoCell(const TZytoCell& source);  // a copy, made through Assign
    TZytoCell& operator=(const TZytoCell&) = delete;
    virtual ~TZytoCell() = default;

    // Stores the value and makes the cell available; the extra value is left alone.
    virtual void SetValue(double value) {
        FValue = value;
        FAvailable = true;
    }
    // The value; raises EInvalidArgument "The cell's value is unavailable." when unavailable.
    virtual double GetValue() const {
        if (!FAvailable) RaiseUnavailable();
        return FValue;
    }
    virtual bool IsAvailable() const { return FAvailable; }
    // Stores the flag; the value is left alone.
    virtual void SetAvailable(bool available);
    virtual double GetExtraValue() const;
    virtual void SetExtraValue(double value);
    // Copies availability, value and extra value of source.
    virtual void Assign(const TZytoCell& source);

  private:
    [[noreturn]] static void RaiseUnavailable();

    double FValue = 0.0;
    bool FAvailable = false;
    double FExtraValue = -1.0;
};

}  // namespace orbitrelle
