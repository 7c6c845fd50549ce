#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orbitrelle::testing_support {

// count distinct ids of UTF-8 letters and digits, all of one length (16 bytes for each bit of
// count), on which the standard library's unseeded string hash (libstdc++'s 64-bit
// multiply-and-shift hash) gives one value: each 16 bytes are one of two blocks whose
// differences cancel inside the hash. Under that hash every id lands in one bucket, so a table
// keyed by them scans on every look-up. The same ids on every call.
std::vector<std::string> CollidingIds(std::size_t count);

// count distinct random ids of ASCII letters and digits as long as CollidingIds(count)'s.
std::vector<std::string> RandomIdsLike(std::size_t count);

// How many times longer work takes on CollidingIds(count) than on RandomIdsLike(count), in the
// process's processor time: the least of five runs of each, taken in turns (after one run when
// the colliding ids take ten times longer).
double CollidingOverRandom(std::size_t count,
                           const std::function<void(const std::vector<std::string>&)>& work);

}  // namespace orbitrelle::testing_support
