#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbitrelle {

// The hash of every table keyed by outside text (ids, names, labels): SipHash-1-3 under a key
// drawn from the kernel's random source once per process. An unkeyed hash lets an input choose
// ids that all collide, which turns every look-up into a scan of the whole table; under a secret
// key no input can aim at a collision. Values differ from run to run, so nothing written may
// depend on the order of a table hashed so. Costs a few cycles a byte; never raises.
std::uint64_t TextHash(std::string_view text) noexcept;
// TextHash of text with its ASCII letters upper-cased, for tables that ignore their case.
std::uint64_t TextHashUpper(std::string_view text) noexcept;

// SipHash-1-3, or with rounds {2, 4} the published SipHash-2-4, of text (ASCII letters upper-cased
// first when upper is set) under key: what the two above compute under the process key.
// REQUIRES: rounds is {1, 3} or {2, 4}.
using TTextHashKey = std::array<std::uint64_t, 2>;
std::uint64_t SipHash(std::string_view text, const TTextHashKey& key, bool upper,
                      std::array<int, 2> rounds = {1, 3}) noexcept;

// TextHash for the standard unordered containers keyed by std::string_view or std::string.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return TextHash(text); }
    std::size_t operator()(const std::string& text) const noexcept { return TextHash(text); }
};

}  // namespace orbitrelle
