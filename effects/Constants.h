#pragma once

// Constants shared by the effects and generators.

// Every effect formula uses this value of pi, not the full double precision one, so that
// results stay bit-identical with sounds and images made before; 2*pi and 4*pi are formed
// from it. Parameter ranges of -pi..pi hold the single-precision values nearest to it.
const double PI = 3.14159265358979;
const double TWO_PI = 2.0 * PI;
const double FOUR_PI = 4.0 * PI;

// A harmonic band's Gaussian profile is taken as 0 where the squared normalised distance
// (d/b)^2 exceeds this; exp(-PROFILE_CUTOFF) is about 4.1e-7.
const double PROFILE_CUTOFF = 14.71280603;
