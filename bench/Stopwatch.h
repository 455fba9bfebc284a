#pragma once

#include <chrono>

// Wall-clock seconds since construction or the last restart.
class Stopwatch {
public:
    Stopwatch() : start(std::chrono::steady_clock::now()) {}
    void restart() { start = std::chrono::steady_clock::now(); }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The seconds so far, and a restart.
    double lap() {
        const double s = seconds();
        restart();
        return s;
    }

private:
    std::chrono::steady_clock::time_point start;
};
