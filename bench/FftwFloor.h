#pragma once

// What FFTW alone costs for the transforms a flow runs: one forward and one inverse plan
// made with FFTW_ESTIMATE, executed once in place and destroyed, on a buffer already filled,
// as the flows do. Planning and execution are timed apart, so one call gives both
// "plan + execute" and "execute alone".
struct FftwTimes {
    double planForward = 0;
    double executeForward = 0;
    double planInverse = 0;
    double executeInverse = 0;
};

class FftwFloor {
public:
    // The 1-D pair for an n-sample sound, halfcomplex r2r or r2c/c2r.
    static FftwTimes sound(int n, bool realToComplex);
    // The 2-D r2c/c2r pair for an nx by ny image.
    static FftwTimes image(int nx, int ny);
};
