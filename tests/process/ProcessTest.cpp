#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/ExpdecayGen.h"
#include "effects/FilterI.h"
#include "effects/FilterS.h"
#include "effects/PADsynthGen.h"
#include "effects/PhaseChangeI.h"
#include "effects/PhaseChangeS.h"
#include "effects/StretchI.h"
#include "effects/StretchIF.h"
#include "effects/TranslateS.h"
#include "mapping/MapFractal.h"
#include "mapping/MapScanning.h"
#include "mapping/MapZigzag.h"
#include "process/Process.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace {

// A spectrum effect in miniature: one SndFreq in, one out, doubles bin 1 in place.
class Doubler : public Process {
public:
    Doubler() : Process("SNDFREQ_DOUBLER", "") {
        setNumInputs(1);
        setNumOutputs(1);
    }
    int32_t getInputType(int32_t i) override { return i == 0 ? OBJ_SNDFREQ : OBJ_NONE; }
    int32_t getOutputType(int32_t i) override { return i == 0 ? OBJ_SNDFREQ : OBJ_NONE; }
    bool process() override {
        calls++;
        SndFreq* in = static_cast<SndFreq*>(inputs[0]);
        SndFreq* out = static_cast<SndFreq*>(outputs[0]);
        out->copySampleRate(*in);
        float re, im;
        in->get(1, re, im);
        out->set(1, 2 * re, 2 * im);
        return true;
    }
    int calls = 0;
};

class Generator : public Process {
public:
    Generator() : Process("SND_GEN", "Gen") {
        setNumInputs(0);
        setNumOutputs(1);
    }
    int32_t getInputType(int32_t) override { return OBJ_NONE; }
    int32_t getOutputType(int32_t i) override { return i == 0 ? OBJ_SND : OBJ_NONE; }
    bool process() override { return true; }
};

}  // namespace

TEST(Process, ConnectionRules) {
    Doubler d;
    SndFreq f(8);
    SndFreq other(8);
    Snd s(8);
    EXPECT_EQ(d.getTitle(), "SNDFREQ_DOUBLER");
    EXPECT_EQ(d.getNumInputs(), 1);
    EXPECT_EQ(d.getNumOutputs(), 1);
    EXPECT_FALSE(d.isConnected());

    EXPECT_FALSE(d.setInput(1, &f));
    EXPECT_FALSE(d.setInput(-1, &f));
    EXPECT_FALSE(d.setOutput(1, &f));
    EXPECT_FALSE(d.setInput(0, &s));  // wrong type code
    EXPECT_FALSE(d.run());
    EXPECT_EQ(d.calls, 0);

    EXPECT_TRUE(d.setInput(0, &other));
    EXPECT_FALSE(d.setInput(0, &s));  // refused: the slot keeps its object
    EXPECT_FALSE(d.isConnected());
    EXPECT_TRUE(d.setInput(0, &f));
    EXPECT_TRUE(d.setOutput(0, &f));  // the same object in place
    EXPECT_TRUE(d.isConnected());

    f.set(1, 0.25f, -0.5f);
    f.setSampleRate(22050);
    EXPECT_TRUE(d.run());
    EXPECT_EQ(d.calls, 1);
    float re, im;
    f.get(1, re, im);
    EXPECT_EQ(re, 0.5f);
    EXPECT_EQ(im, -1.0f);
    EXPECT_EQ(other.getSampleRate(), 44100);  // the refused-then-replaced input untouched

    d.setNumInputs(1);  // resetting the slots empties them
    EXPECT_FALSE(d.isConnected());
    EXPECT_FALSE(d.run());
    EXPECT_EQ(d.calls, 1);
}

TEST(Process, GeneratorIsConnectedByItsOutputAlone) {
    Generator g;
    Snd s;
    Img img;
    EXPECT_EQ(g.getInputType(0), OBJ_NONE);
    EXPECT_EQ(g.getInputType(-3), OBJ_NONE);
    EXPECT_FALSE(g.isConnected());
    EXPECT_FALSE(g.setOutput(0, &img));
    EXPECT_TRUE(g.setOutput(0, &s));
    EXPECT_TRUE(g.isConnected());
    EXPECT_TRUE(g.run());

    g.setNumOutputs(0);  // a process with no slots at all is connected
    EXPECT_TRUE(g.isConnected());
}

namespace {

using MakeProcess = std::function<std::shared_ptr<Process>()>;

template <class P, class... Args>
MakeProcess maker(Args... args) {
    return [=] { return std::shared_ptr<Process>(std::make_shared<P>(args...)); };
}

// One object of each kind, each with a size and rate a refused run must not change.
struct Objects {
    Snd snd{40};
    Img img{6, 5};
    SndFreq sndFreq{40};
    ImgFreq imgFreq{6, 5};
    Objects() {
        for (Object* o : all()) o->setSampleRate(777);
    }
    std::vector<Object*> all() { return {&snd, &img, &sndFreq, &imgFreq}; }
    Object* ofType(int32_t type) {
        for (Object* o : all())
            if (o->getType() == type) return o;
        return nullptr;
    }
    bool unchanged() const {
        return snd.getNx() == 40 && img.getNx() == 6 && img.getNy() == 5 && sndFreq.getNx() == 40 &&
               imgFreq.getNx() == 6 && imgFreq.getNy() == 5 && snd.getSampleRate() == 777 &&
               img.getSampleRate() == 777 && sndFreq.getSampleRate() == 777 &&
               imgFreq.getSampleRate() == 777;
    }
};

}  // namespace

// process() called directly, without run()'s check: every process with a slot left empty
// returns false and leaves the connected object alone.
TEST(Process, EveryProcessRefusesToRunWithAnEmptySlot) {
    std::vector<std::pair<std::string, MakeProcess>> processes = {
        {"FilterS", maker<FilterS>()},         {"AmplitudePhaseS", maker<AmplitudePhaseS>()},
        {"PhaseChangeS", maker<PhaseChangeS>()}, {"TranslateS", maker<TranslateS>()},
        {"FilterI", maker<FilterI>()},         {"AmplitudePhaseI", maker<AmplitudePhaseI>()},
        {"PhaseChangeI", maker<PhaseChangeI>()}, {"StretchIF", maker<StretchIF>()},
        {"StretchI", maker<StretchI>()},       {"PADsynthGen", maker<PADsynthGen>()},
        {"ExpdecayGen", maker<ExpdecayGen>()},
    };
    for (int mode = 0; mode < 4; mode++) {
        const std::string m = " mode " + std::to_string(mode);
        processes.push_back({"MapScanning" + m, maker<MapScanning>(mode)});
        processes.push_back({"MapZigzag" + m, maker<MapZigzag>(mode)});
        processes.push_back({"MapFractal" + m, maker<MapFractal>(mode)});
    }
    for (const auto& [name, make] : processes) {
        SCOPED_TRACE(name);
        const bool generator = make()->getNumInputs() == 0;
        EXPECT_FALSE(make()->process());  // nothing connected
        // Only the output connected: a generator runs, every other process refuses.
        {
            Objects o;
            std::shared_ptr<Process> p = make();
            ASSERT_TRUE(p->setOutput(0, o.ofType(p->getOutputType(0))));
            if (!generator) {
                EXPECT_FALSE(p->process());
                EXPECT_TRUE(o.unchanged());
            }
        }
        if (generator) continue;
        // Only the input connected.
        {
            Objects o;
            std::shared_ptr<Process> p = make();
            ASSERT_TRUE(p->setInput(0, o.ofType(p->getInputType(0))));
            EXPECT_FALSE(p->process());
            EXPECT_TRUE(o.unchanged());
        }
    }
}

// A spectrum of SAMPLES samples holds SAMPLES + 2 floats, counted in 32 bits: a count that
// does not fit refuses the run and leaves the output as it was.
TEST(Process, PadSynthRefusesASampleCountBeyondThirtyTwoBits) {
    for (int samples : {INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(samples);
        PADsynthGen g;
        for (Par& r : g.pars)
            if (r.key == "SAMPLES") {
                r.intMax = INT_MAX;
                r.setInt(samples);
            }
        ASSERT_EQ(g.getInt("SAMPLES"), samples);
        Objects o;
        ASSERT_TRUE(g.setOutput(0, &o.sndFreq));
        EXPECT_FALSE(g.run());
        EXPECT_TRUE(o.unchanged());
    }
}
