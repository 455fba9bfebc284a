#pragma once

// What the mathematical functions of the phase and power rules cost alone: per bin one
// sqrt and one atan2 for the polar form and one sincos back, all in double precision, over
// nbins bins of a noise spectrum. Seconds for the pass.
class MathFloor {
public:
    static double polarRoundTrip(int nbins);
    // One pow per bin on top of the polar round trip, as the power rules call it.
    static double polarRoundTripWithPow(int nbins);
    // One cos and two pow per bin, what the comb's gain calls.
    static double cosineAndTwoPowers(int nbins);
};
