/*
 * Changes the phases of a sound spectrum and rebuilds each visited bin from its old magnitude. The
 * process method turns the parameter texts into a rule code and a scaled amount, then hands both
 * to one of two static kernels. One kernel treats every bin by itself; the other changes the phase
 * differences between neighbours and sums them again, so a change at one bin carries into those
 * above it. Both split a bin with polar and write it back with setPolar before reading the next,
 * which is what lets them run in place.
 */
#include "effects/PhaseChangeS.h"

#include <cmath>

#include "effects/Constants.h"
#include "process/Random.h"
#include "signal/SndFreq.h"

namespace {

// The squares are taken in double, so large or tiny float parts neither overflow nor vanish on the
// way. For example (3, 4) gives magnitude 5 and phase about 0.927.
void polar(float re, float im, float& phase, float& magnitude) {
    phase = static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
    magnitude = static_cast<float>(
        std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im));
}

// Inverse of polar. The phase may lie outside -pi .. pi, since cosine and sine repeat every turn,
// so the kernels add to phases without wrapping them.
void setPolar(SndFreq& out, int k, float phase, float magnitude) {
    out.set(k, static_cast<float>(std::cos(static_cast<double>(phase)) * magnitude),
            static_cast<float>(std::sin(static_cast<double>(phase)) * magnitude));
}

}  // namespace

PhaseChangeS::PhaseChangeS() : Process("SNDFREQ_PHASECHANGE", "Phase Change") {
    const float pi = static_cast<float>(PI);
    setNumInputs(1);
    setNumOutputs(1);
    // The option texts of the three choices are compared literally in parameterChanged and
    // process, so a renamed option must be renamed there too.
    addChoice("TYPE", "Type", "Phase|GroupDelay", "Phase");
    addChoice("TYPEPHASE", "Change Type", "Add|Multiply|Randomize|Amplitude|Reverse", "Add");
    addChoice("TYPEGROUPDELAY", "Change Type",
              "Add|Linear|Randomize|Amplitude|NonLinearSquare|NonLinearSine", "Linear");
    addReal("PHAMOUNTADD", "Amount", -pi, pi, 0.0f, 0, 0.0f);
    addReal("PHAMOUNTMUL", "Amount", 0.0f, 10.0f, 1.0f, 0, 15.0f);
    addReal("PHAMOUNTRAND", "Amount", 0.0f, 1.0f, 0.1f, 0, 10.0f);
    addReal("PHAMOUNTAMP", "Amount", 0.0f, 100.0f, 1.0f, 0, 30.0f);
    addReal("GDAMOUNTADD", "Amount", -pi, pi, 0.0f, 0, 0.0f);
    addReal("GDAMOUNTRAND", "Amount", 0.0f, 100.0f, 1.0f, 0, 15.0f);
    addReal("GDAMOUNTRANDFREQ", "Frequency", 0.1f, 100.0f, 1.0f, 1, 0.0f);
    addReal("GDAMOUNTAMP", "Amount", 0.0f, 5.0f, 0.1f, 0, 40.0f);
    addReal("GDAMOUNTLIN", "Amount", 0.0f, 10.0f, 0.1f, 0, 20.0f);
    addReal("GDAMOUNTNONLINSQR", "Amount", 0.0f, 10.0f, 0.1f, 0, 20.0f);
    addReal("GDAMOUNTNONLINSIN", "Amount", 0.0f, 10.0f, 0.1f, 0, 20.0f);
    addBool("RELATIVE", "Relative Amount", false);
    addChoice("GDMODEAMOUNT", "Amount Mode", "Positive|Negative", "Positive");
    // Sets the enabled states that match the defaults. It reads the three choices, so it has to
    // follow the calls that add them.
    parameterChanged("");
}

// An amount is enabled only when both its TYPE and its rule are selected. The result is true just
// for the three choices, the keys on which the enabled states depend.
bool PhaseChangeS::parameterChanged(const std::string& key) {
    const std::string type = getString("TYPE");
    const std::string phaseRule = getString("TYPEPHASE");
    const std::string gdRule = getString("TYPEGROUPDELAY");
    const bool phase = type == "Phase";
    const bool gd = type == "GroupDelay";

    setEnabled("TYPEPHASE", phase);
    setEnabled("PHAMOUNTADD", phase && phaseRule == "Add");
    setEnabled("PHAMOUNTMUL", phase && phaseRule == "Multiply");
    setEnabled("PHAMOUNTRAND", phase && phaseRule == "Randomize");
    setEnabled("PHAMOUNTAMP", phase && phaseRule == "Amplitude");

    setEnabled("TYPEGROUPDELAY", gd);
    setEnabled("RELATIVE", gd);
    setEnabled("GDAMOUNTADD", gd && gdRule == "Add");
    setEnabled("GDAMOUNTRAND", gd && gdRule == "Randomize");
    setEnabled("GDAMOUNTRANDFREQ", gd && gdRule == "Randomize");
    setEnabled("GDAMOUNTAMP", gd && gdRule == "Amplitude");
    setEnabled("GDAMOUNTLIN", gd && gdRule == "Linear");
    setEnabled("GDAMOUNTNONLINSQR", gd && gdRule == "NonLinearSquare");
    setEnabled("GDAMOUNTNONLINSIN", gd && gdRule == "NonLinearSine");
    // These are the four rules that set signRule in process; the two lists must stay in step.
    setEnabled("GDMODEAMOUNT", gd && (gdRule == "Amplitude" || gdRule == "Linear" ||
                                      gdRule == "NonLinearSine" || gdRule == "NonLinearSquare"));
    return key == "TYPE" || key == "TYPEPHASE" || key == "TYPEGROUPDELAY";
}

int32_t PhaseChangeS::getInputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

int32_t PhaseChangeS::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool PhaseChangeS::process() {
    if (!slotsFilled(1)) return false;
    SndFreq& in = *static_cast<SndFreq*>(inputs[0]);
    SndFreq& out = *static_cast<SndFreq*>(outputs[0]);
    out.copySampleRate(in);

    const std::string type = getString("TYPE");
    if (type == "Phase") {
        const std::string rule = getString("TYPEPHASE");
        // A text that is none of the options rebuilds the bins unchanged.
        int code = -1;
        // Reverse takes no amount, so it leaves this at 1 and its branch in the kernel never reads
        // it.
        float amount = 1.0f;
        if (rule == "Add") {
            code = PHASE_ADD;
            amount = getReal("PHAMOUNTADD");
        }
        if (rule == "Multiply") {
            code = PHASE_MULTIPLY;
            amount = getReal("PHAMOUNTMUL");
        }
        if (rule == "Randomize") {
            code = PHASE_RANDOMIZE;
            amount = getReal("PHAMOUNTRAND");
        }
        if (rule == "Amplitude") {
            code = PHASE_AMPLITUDE;
            amount = getReal("PHAMOUNTAMP");
        }
        if (rule == "Reverse") code = PHASE_REVERSE;
        changePhases(in, out, code, amount);
    }
    if (type == "GroupDelay") {
        const std::string rule = getString("TYPEGROUPDELAY");
        const bool relative = getBool("RELATIVE");
        int code = -1;
        float a = 1.0f;
        float f = 0.1f;
        // Marks the rules whose amount parameter has no negative range and takes its sign from
        // GDMODEAMOUNT.
        bool signRule = false;
        if (rule == "Add") {
            code = GD_ADD;
            a = getReal("GDAMOUNTADD");
        }
        if (rule == "Linear") {
            code = GD_LINEAR;
            a = getReal("GDAMOUNTLIN");
            signRule = true;
        }
        if (rule == "NonLinearSquare") {
            code = GD_NONLINEAR_SQUARE;
            a = getReal("GDAMOUNTNONLINSQR");
            signRule = true;
        }
        if (rule == "NonLinearSine") {
            code = GD_NONLINEAR_SINE;
            a = getReal("GDAMOUNTNONLINSIN");
            signRule = true;
        }
        if (rule == "Randomize") {
            code = GD_RANDOMIZE;
            // Both parameters are percentages. The frequency range 0.1 to 100 becomes 0.001 to 1,
            // which keeps its square, the smoothing weight in changeGroupDelay, at or below 1.
            a = static_cast<float>(getReal("GDAMOUNTRAND") * 0.01);
            f = static_cast<float>(getReal("GDAMOUNTRANDFREQ") * 0.01);
        }
        if (rule == "Amplitude") {
            code = GD_AMPLITUDE;
            const float amount = getReal("GDAMOUNTAMP");
            // Squaring gives finer control near zero: 0.1 becomes 0.01 while 5 becomes 25.
            a = amount * amount;
            signRule = true;
        }
        // The sign comes after the squaring above, which would otherwise cancel it.
        if (signRule && getString("GDMODEAMOUNT") == "Negative") a = -a;

        // Amounts are per minute of sound unless relative. A rate of 0 makes the duration
        // infinite and the amount 0; a sound without samples has no bin to change.
        if (!relative) {
            // The cast makes the division fractional. At 44100 Hz, 1323000 samples last 0.5
            // minutes, so the amount is doubled.
            const float minutes =
                static_cast<float>(static_cast<double>(in.getNx()) / in.getSampleRate() / 60.0);
            a = a / minutes;
        }
        changeGroupDelay(in, out, code, a, f);
    }
    return true;
}

void PhaseChangeS::changePhases(const SndFreq& in, SndFreq& out, int rule, float amount) {
    Random random;
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    // Taken before the loop, because in place the bins are overwritten as it goes.
    const float peak = in.getMaxAmplitude();

    for (int k = 0; k < nx / 2; k++) {
        float re, im, p, m;
        in.get(k, re, im);
        polar(re, im, p, m);
        switch (rule) {
        case PHASE_ADD:
            p = p + amount;
            break;
        case PHASE_MULTIPLY:
            p = p * amount;
            break;
        case PHASE_RANDOMIZE: {
            const float u = random.uniform();
            // A draw of 0.5 leaves the phase alone; a draw of 0.75 with amount 0.1 adds 0.05 of a
            // turn, about 0.314.
            p = static_cast<float>(((u - 0.5) * 2.0 * amount) * 2.0 * PI + p);
            break;
        }
        case PHASE_AMPLITUDE:
            // With amount 1 a bin at half the peak turns by pi, and the strongest bin makes a
            // whole turn and so ends where it began.
            p = static_cast<float>(p + ((static_cast<double>(m) / peak) * amount) * 2.0 * PI);
            break;
        case PHASE_REVERSE:
            // Negating the phase conjugates the bin, which for a real sound reverses time.
            p = -p;
            break;
        default:
            break;
        }
        setPolar(out, k, p, m);
    }
}

// With the differences unchanged the sum telescopes: p0 + (p1 - p0) + (p2 - p1) gives p2 again, up
// to rounding. Whatever a rule adds at bin k therefore stays in the phase of every later bin.
void PhaseChangeS::changeGroupDelay(const SndFreq& in, SndFreq& out, int rule, float a,
                                    float frequency) {
    Random random;
    const float e = frequency * frequency;
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    if (nx == 0) return;
    const float peak = in.getMaxAmplitude();

    // Starting both at 0 makes the first difference the phase of bin 0 itself, so the running sum
    // begins at the right place.
    float prev = 0.0f;
    float acc = 0.0f;
    // Makes k * step run from 0 to just below 1: with nx = 8 the bins get 0, 0.25, 0.5 and 0.75.
    const float step = static_cast<float>(2.0 / nx);
    // Two one-pole smoothing stages; both states are drawn whatever the rule.
    float y2 = static_cast<float>(random.uniformSigned() * static_cast<double>(e));
    float y1 = static_cast<float>(random.uniformSigned() * static_cast<double>(e));
    // Scales the smoothed noise back up as the smoothing narrows (4 / frequency). Without
    // any smoothing bandwidth the noise stays 0 and needs no scaling.
    const float norm = e > 0.0f ? static_cast<float>(1.0 / std::sqrt(e / 16.0)) : 0.0f;

    for (int k = 0; k < nx / 2; k++) {
        float re, im, p, m;
        in.get(k, re, im);
        polar(re, im, p, m);
        // Between the principal values as they are, without unwrapping.
        float d = p - prev;
        // Keeps the original phase, not the new one; otherwise each change would feed back into
        // the next difference.
        prev = p;
        switch (rule) {
        case GD_ADD:
            // The constant adds up to a ramp, (k + 1) * a at bin k: with a = 0.1, bin 0 gains 0.1
            // and bin 9 gains 1.
            d = d + a;
            break;
        case GD_RANDOMIZE:
            // The first stage is updated before the second reads it. With e = 1 neither stage
            // remembers anything, and the noise is the fresh draw times a norm of 4.
            y1 = static_cast<float>(random.uniformSigned() * static_cast<double>(e) +
                                    y1 * (1.0 - e));
            y2 = static_cast<float>(y2 * (1.0 - e) + static_cast<double>(y1) * e);
            d = static_cast<float>(d + ((static_cast<double>(y2) * a) * 2.0) * PI * norm);
            break;
        case GD_AMPLITUDE:
            d = static_cast<float>(d + ((static_cast<double>(m) / peak) * a) * 2.0 * PI);
            break;
        case GD_LINEAR:
            // Summed, the added phase grows with the square of k: for nx = 8 and a = 1 the bins
            // gain 0, 0.25, 0.75 and 1.5 turns.
            d = static_cast<float>(d + ((k * static_cast<double>(step)) * a) * 2.0 * PI);
            break;
        case GD_NONLINEAR_SQUARE:
            // The square drops the sign of d, so the sign of a alone sets the direction. A
            // difference of pi gains a * pi / 4.
            d = static_cast<float>(d + (static_cast<double>(a) * d * d) / FOUR_PI);
            break;
        case GD_NONLINEAR_SINE:
            // The sine is the same after a whole turn, so a jump of 2 pi between principal values
            // does not alter the added term.
            d = static_cast<float>(std::sin(static_cast<double>(d)) * a + d);
            break;
        default:
            break;
        }
        acc = acc + d;
        setPolar(out, k, acc, m);
    }
}
