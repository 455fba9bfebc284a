// Every sound effect, every option of its selectors and its numeric settings at their bounds,
// on spectra of awkward sizes and sample rates: the output takes the input's size, nothing
// reads or writes outside the containers (the sanitizer build watches), and no bin turns
// into a NaN or an infinity.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SoundSpectrumFixtures.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/FilterS.h"
#include "effects/PhaseChangeS.h"
#include "effects/TranslateS.h"
#include "signal/SndFreq.h"

using sndfix::Bin;

namespace {

struct Effect {
    std::string name;
    std::function<std::shared_ptr<Process>()> make;
};

std::vector<std::string> split(const std::string& options) {
    std::vector<std::string> parts;
    std::stringstream s(options);
    std::string part;
    while (std::getline(s, part, '|')) parts.push_back(part);
    return parts;
}

// Numeric settings all at the lower bound (0), all at the upper (1), or alternating (2).
void setBounds(Process& p, int mode) {
    int i = 0;
    for (Par& r : p.pars) {
        const bool high = mode == 1 || (mode == 2 && i++ % 2 == 1);
        if (r.kind == PAR_REAL) r.setReal(high ? r.realMax : r.realMin);
        if (r.kind == PAR_INT) r.setInt(high ? r.intMax : r.intMin);
        if (r.kind == PAR_BOOL) r.setBool(high);
    }
}

// Every combination of the options of the process's choices.
void forEachChoice(Process& p, std::list<Par>::iterator from, const std::function<void()>& run) {
    while (from != p.pars.end() && from->kind != PAR_CHOICE) ++from;
    if (from == p.pars.end()) {
        run();
        return;
    }
    for (const std::string& option : split(from->options)) {
        from->setString(option);
        forEachChoice(p, std::next(from), run);
    }
}

Bin loud(int k) {
    return Bin(1.0f + static_cast<float>(k % 3), -2.0f + static_cast<float>(k % 5));
}

TEST(SoundEffectBounds, AwkwardSizesRatesAndSettings) {
    const std::vector<Effect> effects = {
        {"FilterS", [] { return std::shared_ptr<Process>(std::make_shared<FilterS>()); }},
        {"AmplitudePhaseS", [] { return std::shared_ptr<Process>(std::make_shared<AmplitudePhaseS>()); }},
        {"PhaseChangeS", [] { return std::shared_ptr<Process>(std::make_shared<PhaseChangeS>()); }},
        {"TranslateS", [] { return std::shared_ptr<Process>(std::make_shared<TranslateS>()); }},
    };
    for (const Effect& e : effects) {
        std::shared_ptr<Process> p = e.make();
        for (int mode : {0, 1, 2}) {
            setBounds(*p, mode);
            forEachChoice(*p, p->pars.begin(), [&] {
                for (int rate : {44100, 8000, 1, 0, -44100}) {
                    for (int nx : {0, 1, 2, 3, 4, 5, 7, 8, 127}) {
                        for (bool inPlace : {true, false}) {
                            SndFreq in, out;
                            sndfix::fill(in, nx, rate, loud);
                            SndFreq& target = inPlace ? in : out;
                            ASSERT_TRUE(p->setInput(0, &in));
                            ASSERT_TRUE(p->setOutput(0, &target));
                            ASSERT_TRUE(p->run());
                            EXPECT_EQ(target.getSampleRate(), rate);
                            const bool narrowMirror =
                                !inPlace && p->getString("TYPE").find("Mirror") != std::string::npos;
                            if (!narrowMirror) {
                                ASSERT_EQ(target.getNx(), nx) << e.name;
                            }
                            for (const Bin& b : sndfix::bins(target)) {
                                ASSERT_TRUE(std::isfinite(b.real()) && std::isfinite(b.imag()))
                                    << e.name << " type " << p->getString("TYPE") << " nx " << nx
                                    << " rate " << rate << " mode " << mode;
                            }
                        }
                    }
                }
            });
        }
    }
}

// A long spectrum through every kernel with the widest settings, as a guard against
// per-bin work that grows with the settings (a harmonic band over every bin).
TEST(SoundEffectBounds, LongSpectrumWithWideSettings) {
    const int nx = 1 << 18;
    SndFreq s;
    sndfix::fill(s, nx, 44100, loud);
    FilterS::padFilter(s, s, 10.0f, 250.0f, 256, true);
    FilterS::comb(s, s, 0.01f, 50.0f, 3.1f, 2.0f);
    FilterS::bandStop(s, s, 22050.0f, 0.01f, 10000.0f);
    AmplitudePhaseS::applyPower(s, s, 10.0f, 10.0f);
    PhaseChangeS::changeGroupDelay(s, s, PhaseChangeS::GD_RANDOMIZE, 100.0f, 0.001f);
    TranslateS::mirrorAll(s, s, 3, 1 << 30);
    TranslateS::shiftDown(s, s, 7);
    EXPECT_EQ(s.getNx(), nx);
    for (const Bin& b : sndfix::bins(s)) ASSERT_TRUE(std::isfinite(b.real()) && std::isfinite(b.imag()));
}

}  // namespace
