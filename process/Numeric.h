#pragma once

// Small helpers on integers and single-precision values.

inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a < b ? b : a; }

inline void swapValues(int& a, int& b) {
    const int t = a;
    a = b;
    b = t;
}
inline void swapValues(float& a, float& b) {
    const float t = a;
    a = b;
    b = t;
}

// The lower bound is tested first: with lo > hi every v >= lo gives hi. A NaN passes
// through the float form unchanged.
inline int clampValue(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline float clampValue(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
