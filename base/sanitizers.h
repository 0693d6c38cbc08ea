#pragma once
// Which sanitizer the build runs under, the same for both compilers: GCC
// names it with __SANITIZE_ADDRESS__ / __SANITIZE_THREAD__, clang only
// through __has_feature.
//
//   VARNOK_ADDRESS_SANITIZER  AddressSanitizer
//   VARNOK_THREAD_SANITIZER   ThreadSanitizer
//   VARNOK_ANY_SANITIZER      either (their runtimes keep their own heap and
//                             reserve far more address space than a plain run)

#if defined(__SANITIZE_ADDRESS__)
#define VARNOK_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VARNOK_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VARNOK_ADDRESS_SANITIZER)
#define VARNOK_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VARNOK_THREAD_SANITIZER)
#define VARNOK_THREAD_SANITIZER 1
#endif
#endif
#if defined(VARNOK_ADDRESS_SANITIZER) || defined(VARNOK_THREAD_SANITIZER)
#define VARNOK_ANY_SANITIZER 1
#endif
