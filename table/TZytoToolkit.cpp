#include "table/TZytoToolkit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <new>

#include "platform/FileVersion.h"
#include "platform/Paths.h"

namespace orbitrelle {
namespace {

// Nice values for levels 0 (idle) to 6 (the highest the system grants).
constexpr std::array<int, 7> kNiceForLevel = {19, 10, 5, 0, -5, -10, -20};

constexpr std::string_view kNotice =
    "Turns user and item similarities into a graph document.\n"
    "Copyright (C) 2026 The Orbitrelle developers.\n"
    "This program comes with absolutely no warranty.\n"
    "You may use, copy and change it freely.\n";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

TZytoToolkit::~TZytoToolkit() noexcept(false) {
    if (FDebugLines.Count() > 0) {
        FDebugLines.SaveToFile(ExtractFilePath(ProgramFilePath()) + "debug.txt");
    }
}

bool TZytoToolkit::IsSameFont(const TFont& a, const TFont& b) const {
    return a.Name == b.Name && a.Size == b.Size && a.Height == b.Height && a.Colour == b.Colour &&
           a.Pitch == b.Pitch && a.Charset == b.Charset;
}

bool TZytoToolkit::EqualsWithin(double a, double b, double tolerance) const {
    // Written as "not greater" so that a difference that is not a number counts as equal.
    return !(std::fabs(a - b) > tolerance);
}

void TZytoToolkit::AddDebugLine(std::string_view line) { FDebugLines.Add(line); }

void TZytoToolkit::SetPriorityLevel(std::int8_t level) {
    if (level < 0 || level >= static_cast<int>(kNiceForLevel.size())) return;
    int nice = kNiceForLevel[static_cast<std::size_t>(level)];
    // Linux keeps a nice value per thread. The process's own is that of its main thread, whose
    // id is the process id; the calling thread, which may be another one, is set after it.
    // Refusals (raising priority without the privilege) leave the old values, as intended.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()), nice);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
}

void TZytoToolkit::SortValues(TValueArray& values, bool descending) {
    int n = values.Length();
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            double& a = values[i];
            double& b = values[j];
            if (descending ? a < b : a > b) {
                double t = a;
                a = b;
                b = t;
            }
        }
    }
}

double TZytoToolkit::GetMean(const TValueArray& values) const {
    int n = values.Length();
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return sum / n;
}

double TZytoToolkit::GetMedian(const TValueArray& values) const {
    int n = values.Length();
    if (n == 0) return 0.0;
    if (n % 2 == 1) return values[(n - 1) / 2];
    return (values[n / 2] + values[n / 2 - 1]) * 0.5;
}

void TZytoToolkit::SplitCSVLine(std::string_view line, TStringList& fields) const {
    // Every byte stands for itself: the text is single-byte or UTF-8, and no UTF-8 byte of a
    // multi-byte character can be taken for a quote or a comma.
    fields.Clear();
    std::string field;
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        char c = line[k];
        if (IsQuoteChar(c)) {
            if (k + 1 < line.size() && IsQuoteChar(line[k + 1])) {
                field += '"';
                ++k;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && IsDelimiterChar(c)) {
            fields.Add(Trimmed(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.Add(Trimmed(field));
}

void TZytoToolkit::ExchangeValues(TValueArray& values, int i, int j) {
    // Both references are taken, and so both indices checked, before anything is written.
    double& a = values[i];
    double& b = values[j];
    double t = a;
    a = b;
    b = t;
}

std::string TZytoToolkit::GetFileVersion(const std::string& fileName) const {
    return ReadFileVersion(fileName);
}

std::string TZytoToolkit::GetBanner(std::string_view programName) const {
    std::string banner(programName);
    banner += ' ';
    banner += GetFileVersion(ProgramFilePath());
    banner += '\n';
    banner += kNotice;
    return banner;
}

bool TZytoToolkit::IsQuoteChar(char c) const { return c == '"' || c == '\''; }

bool TZytoToolkit::IsDelimiterChar(char c) const { return c == ','; }

TZytoToolkit& GetToolkit() {
    // The instance must outlive every other static object that might still use it, and its
    // destructor must not run at exit, so it is built into storage that nothing ever destroys.
    alignas(TZytoToolkit) static unsigned char storage[sizeof(TZytoToolkit)];
    static TZytoToolkit* const instance = ::new (storage) TZytoToolkit();
    return *instance;
}

}  // namespace orbitrelle
