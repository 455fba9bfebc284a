#include "effects/PhaseChangeI.h"

#include <cmath>

#include "process/Numeric.h"
#include "process/Random.h"
#include "signal/ImgFreq.h"

PhaseChangeI::PhaseChangeI() : Process("IMGFREQ_PHASECHANGE", "Phase Modifier") {
    setNumInputs(1);
    setNumOutputs(1);
    const float pi = static_cast<float>(PI);
    addChoice("TYPEPHASE", "Change Type", "Add|Multiply|Randomize|Amplitude|Reverse|Linear|Power",
              "Add");
    addReal("PHAMOUNTADD", "Amount", -pi, pi, 0.0f, 0, 0.0f);
    addReal("PHAMOUNTMUL", "Amount", 0.0f, 5.0f, 1.0f, 0, 15.0f);
    addReal("PHAMOUNTRAND", "Amount", 0.0f, 1.0f, 0.1f, 0, 10.0f);
    addReal("PHAMOUNTAMP", "Amount", 0.0f, 100.0f, 1.0f, 0, 30.0f);
    addReal("PHAMOUNTLIN", "Amount", 0.0f, 1.0f, 0.5f, 0, 15.0f);
    addReal("PHANGLELIN", "Angle", -180.0f, 180.0f, 0.0f, 0, 0.0f);
    addReal("PHAMOUNTPOW", "Amount", 0.0f, 1.0f, 0.02f, 0, 25.0f);
    addReal("PHANGLEPOW", "Angle", -180.0f, 180.0f, 0.0f, 0, 0.0f);
    addReal("PHPOWPOW", "Power", 1.0f, 5.0f, 1.0f, 0, 0.0f);
    parameterChanged("");
}

bool PhaseChangeI::parameterChanged(const std::string& key) {
    const std::string t = getString("TYPEPHASE");
    setEnabled("TYPEPHASE", true);
    setEnabled("PHAMOUNTADD", t == "Add");
    setEnabled("PHAMOUNTMUL", t == "Multiply");
    setEnabled("PHAMOUNTRAND", t == "Randomize");
    setEnabled("PHAMOUNTAMP", t == "Amplitude");
    setEnabled("PHAMOUNTLIN", t == "Linear");
    setEnabled("PHANGLELIN", t == "Linear");
    setEnabled("PHAMOUNTPOW", t == "Power");
    setEnabled("PHANGLEPOW", t == "Power");
    setEnabled("PHPOWPOW", t == "Power");
    return key == "TYPEPHASE";
}

int32_t PhaseChangeI::getInputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

int32_t PhaseChangeI::getOutputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

bool PhaseChangeI::process() {
    if (!slotsFilled(1)) return false;
    outputs[0]->copySampleRate(*inputs[0]);
    ImgFreq& in = *static_cast<ImgFreq*>(inputs[0]);
    ImgFreq& out = *static_cast<ImgFreq*>(outputs[0]);

    const std::string t = getString("TYPEPHASE");
    amount = kx = ky = power = 1.0f;
    // A text that is none of the options selects no rule: the phases stay as they are.
    int rule = -1;
    if (t == "Add") {
        rule = ADD;
        amount = getReal("PHAMOUNTADD");
    }
    if (t == "Multiply") {
        rule = MULTIPLY;
        amount = getReal("PHAMOUNTMUL");
    }
    if (t == "Randomize") {
        rule = RANDOMIZE;
        amount = getReal("PHAMOUNTRAND");
    }
    if (t == "Amplitude") {
        rule = AMPLITUDE;
        amount = getReal("PHAMOUNTAMP");
    }
    if (t == "Reverse") rule = REVERSE;
    if (t == "Linear") {
        rule = LINEAR;
        // A whole turn over the image size per unit of amount: amount 1/n moves by a pixel.
        const float angle = static_cast<float>(getReal("PHANGLELIN") / 180.0 * PI);
        const float a = static_cast<float>(2.0 * getReal("PHAMOUNTLIN") * PI);
        kx = static_cast<float>(std::sin(static_cast<double>(angle)) * a);
        ky = static_cast<float>(std::cos(static_cast<double>(angle)) * a);
    }
    if (t == "Power") {
        rule = POWER;
        power = getReal("PHPOWPOW");
        const float angle = static_cast<float>(getReal("PHANGLEPOW") / 180.0 * PI);
        const float a = static_cast<float>(std::pow(100.0, static_cast<double>(power)) *
                                           getReal("PHAMOUNTPOW"));
        kx = static_cast<float>(std::sin(static_cast<double>(angle)) * a);
        ky = static_cast<float>(std::cos(static_cast<double>(angle)) * a);
    }
    changePhases(in, out, rule);
    return true;
}

void PhaseChangeI::changePhases(const ImgFreq& in, ImgFreq& out, int rule) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    Random rnd;
    if (&out != &in) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;

    // Taken before any bin changes, so in place and out of place see the same normaliser.
    const float m = in.getMaxAmplitude();

    // One bin: polar form, new phase, back. Every position the visit passes takes one
    // draw, stored or not, so each bin's draw depends on how many positions came before it.
    auto treat = [&](int x, int y, float fx, double rowTerm) {
        const float r = rnd.uniform();
        if (!in.inRange(x, y)) return;
        float re, im;
        in.get(x, y, re, im);
        float p = static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
        const float a = static_cast<float>(
            std::sqrt(static_cast<double>(im) * im + static_cast<double>(re) * re));
        changePhaseInRow(rule, p, a / m, r, fx, x, y, rowTerm);
        out.set(x, y, static_cast<float>(std::cos(static_cast<double>(p)) * a),
                static_cast<float>(std::sin(static_cast<double>(p)) * a));
    };
    // The draws of positions that hold nothing: rows past ny/2, and columns past the stored
    // halves, where (x, y) and (-x, y) are both outside.
    auto skipDraws = [&rnd](long long n) {
        for (long long i = 0; i < n; i++) rnd.uniform();
    };

    // The visit passes rows 0 .. ny - 1 and, in each, columns 0 .. nx - 1 as (x, y) then
    // (-x, y).
    const int lastRow = imin(ny - 1, ny / 2);
    const int lastColumn = imin(nx - 1, (nx + 1) / 2);
    for (int y = 0; y <= lastRow; y++) {
        const float fy = static_cast<float>(y) / static_cast<float>(ny);
        const double rowTerm = rule == POWER ? powerRowTerm(fy, y) : 0.0;
        for (int x = 0; x <= lastColumn; x++) {
            const float fx = static_cast<float>(x) / static_cast<float>(nx);
            treat(x, y, fx, rowTerm);
            if (x != 0) treat(-x, y, -fx, rowTerm);
        }
        skipDraws(2LL * (nx - 1 - lastColumn));
    }
    skipDraws(static_cast<long long>(ny - 1 - lastRow) * (2 * nx - 1));
}
