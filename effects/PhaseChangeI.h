#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "effects/Constants.h"
#include "process/Process.h"

class ImgFreq;

// The image phase modifier: rewrites the phase of every stored bin by one of seven rules
// and keeps every magnitude. "Reverse" conjugates, which reflects the image through its
// origin; "Linear" adds a plane ramp, which moves the image circularly.
class PhaseChangeI : public Process {
public:
    // Rule codes, in the order of the options.
    static const int ADD = 0;
    static const int MULTIPLY = 1;
    static const int RANDOMIZE = 2;
    static const int AMPLITUDE = 3;
    static const int REVERSE = 4;
    static const int LINEAR = 5;
    static const int POWER = 6;

    PhaseChangeI();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Rewrites every stored bin of in into out by the rule, with the amounts in the fields.
    // in and out may be the same object; a different out first takes in's size,
    // zero-filled. Each visited position takes one draw of a clock-seeded generator of its
    // own, so two runs of "Randomize" differ.
    void changePhases(const ImgFreq& in, ImgFreq& out, int rule);

    // The new phase of one bin. relAmp is its magnitude over the strongest one, rnd a
    // uniform draw, fx and fy its signed normalised frequencies and x, y its signed indices.
    void changePhase(int rule, float& phase, float relAmp, float rnd, float fx, float fy, int x,
                     int y) const {
        const double rowTerm = rule == POWER ? powerRowTerm(fy, y) : 0.0;
        changePhaseInRow(rule, phase, relAmp, rnd, fx, x, y, rowTerm);
    }

    // Set by every run before the pass: the amount of Add, Multiply, Randomize and
    // Amplitude, the phase steps per column and row of Linear and Power, and Power's
    // exponent.
    float amount = 1.0f;
    float kx = 1.0f;
    float ky = 1.0f;
    float power = 1.0f;

private:
    // Power's term of row y, the same for every bin of the row, so the pass takes it once
    // per row.
    double powerRowTerm(float fy, int y) const {
        return std::pow(std::fabs(static_cast<double>(fy)), power) * (y * static_cast<double>(ky));
    }

    // changePhase with Power's row term already taken (rowTerm, read by Power only).
    void changePhaseInRow(int rule, float& phase, float relAmp, float rnd, float fx, int x, int y,
                          double rowTerm) const {
        const double p = phase;
        switch (rule) {
        case ADD:
            phase = static_cast<float>(p + amount);
            break;
        case MULTIPLY:
            phase = static_cast<float>(p * amount);
            break;
        case RANDOMIZE:
            phase = static_cast<float>(p + ((rnd - 0.5) * 2.0 * amount * 2.0) * PI);
            break;
        case AMPLITUDE:
            phase = static_cast<float>(p + (2.0 * amount * relAmp) * PI);
            break;
        case REVERSE:
            phase = -phase;
            break;
        case LINEAR:
            phase =
                static_cast<float>((x * static_cast<double>(kx) + y * static_cast<double>(ky)) + p);
            break;
        case POWER: {
            const double colTerm =
                std::pow(std::fabs(static_cast<double>(fx)), power) * (x * static_cast<double>(kx));
            phase = static_cast<float>(rowTerm + colTerm + p);
            break;
        }
        default:
            break;
        }
    }
};
