#pragma once

namespace orbitrelle::testing_support {

// Whether the test runs under AddressSanitizer, which reserves more address space than the
// tests of a small address-space limit allow.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Whether the test runs under ThreadSanitizer, whose shadow memory cannot be mapped under a small
// address-space limit: a child started under one does not start at all.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace orbitrelle::testing_support
