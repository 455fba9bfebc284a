#pragma once

// QUORVANE_SANITIZED is 1 in a build with AddressSanitizer, whose shadow memory and slower
// loops make the generators' largest settings too heavy for the test run.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_SANITIZED 1
#endif
#endif
#ifndef QUORVANE_SANITIZED
#define QUORVANE_SANITIZED 0
#endif
