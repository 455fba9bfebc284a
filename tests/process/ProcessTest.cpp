#include <gtest/gtest.h>

#include "process/Process.h"
#include "signal/Img.h"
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
