/*
 * Runs whole conversions from input file to output file without dialogs and records the time and
 * peak memory of each stage. The four methods share one pattern: import, forward transform,
 * process, inverse transform, export. soundPath picks the implementation of the sound transforms,
 * and tiledImageCopies that of the image transforms in imageToImage. Each run also leaves its
 * sample or pixel counts in inputSize and outputSize, so these describe the latest run.
 */
#include "bench/FlowRunner.h"

#include "bench/ImagePaths.h"
#include "bench/PeakMemory.h"
#include "bench/SoundPaths.h"
#include "bench/Stopwatch.h"
#include "process/Process.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"
#include "signal/SpectrumTransform.h"

namespace {

// Runs the forward sound transform in the chosen variant. Any path other than the two named ones
// falls to SpectrumTransform, the class the interactive flows use.
void toFreq(FlowRunner::SoundPath path, Snd& in, SndFreq& out) {
    switch (path) {
    case FlowRunner::HALFCOMPLEX:
        soundpaths::halfcomplexToFreq(in, out, true);
        break;
    case FlowRunner::REAL_TO_COMPLEX:
        soundpaths::r2cToFreq(in, out, true);
        break;
    default:
        SpectrumTransform().sndToFreq(in, out, true);
        break;
    }
}

// The counterpart of toFreq. Both are called with the same soundPath within a run, so a spectrum
// is turned back by the variant that made it.
void toSnd(FlowRunner::SoundPath path, SndFreq& in, Snd& out) {
    switch (path) {
    case FlowRunner::HALFCOMPLEX:
        soundpaths::halfcomplexToSnd(in, out, true);
        break;
    case FlowRunner::REAL_TO_COMPLEX:
        soundpaths::r2cToSnd(in, out, true);
        break;
    default:
        SpectrumTransform().freqToSnd(in, out, true);
        break;
    }
}

}  // namespace

// The process may be null: its stage is then skipped, t.processing keeps the caller's value, and
// the run measures a plain round trip. On false the stages already finished stay recorded in t.
bool FlowRunner::soundToSound(const std::string& in, const std::string& out, Process* p,
                              FlowTimes& t) {
    Stopwatch clock;
    Snd snd;
    if (!snd.importSound(in, 0, 0)) return false;
    inputSize = snd.getNx();
    // The lap is taken before the memory reading, and the clock is restarted before the next
    // stage, so neither the reading nor the setup between stages is counted.
    t.importing = clock.lap();
    t.peakAfterImport = PeakMemory::kilobytes();

    SndFreq freq;
    clock.restart();
    toFreq(soundPath, snd, freq);
    t.forward = clock.lap();
    t.peakAfterForward = PeakMemory::kilobytes();

    if (p) {
        // One spectrum serves as input and output, so the process works in place. Binding happens
        // before the restart and is not timed; a refused binding ends the run before anything is
        // exported.
        if (!p->setInput(0, &freq) || !p->setOutput(0, &freq)) return false;
        clock.restart();
        p->run();
        t.processing = clock.lap();
    }
    t.peakAfterProcess = PeakMemory::kilobytes();

    clock.restart();
    // The inverse writes into the same Snd that held the input, so outputSize below is read from
    // the result.
    toSnd(soundPath, freq, snd);
    t.inverse = clock.lap();
    t.peakAfterInverse = PeakMemory::kilobytes();

    clock.restart();
    snd.exportSound(out);
    outputSize = snd.getNx();
    t.exporting = clock.lap();
    t.peakAfterExport = PeakMemory::kilobytes();
    return true;
}

bool FlowRunner::imageToImage(const std::string& in, const std::string& out, Process* p,
                              FlowTimes& t) {
    Stopwatch clock;
    Img img;
    if (!img.importImage(in, 0, 0, 0, 0)) return false;
    // Widened before multiplying: 50000 by 50000 pixels is 2500000000, more than a 32-bit int
    // holds.
    inputSize = static_cast<long long>(img.getNx()) * img.getNy();
    t.importing = clock.lap();
    t.peakAfterImport = PeakMemory::kilobytes();

    SpectrumTransform transform;
    ImgFreq freq;
    clock.restart();
    // Both directions test the same flag, so one run does not mix the two implementations.
    if (tiledImageCopies)
        imagepaths::tiledToFreq(img, freq, true);
    else
        transform.imgToFreq(img, freq, true);
    t.forward = clock.lap();
    t.peakAfterForward = PeakMemory::kilobytes();

    if (p) {
        if (!p->setInput(0, &freq) || !p->setOutput(0, &freq)) return false;
        clock.restart();
        p->run();
        t.processing = clock.lap();
    }
    t.peakAfterProcess = PeakMemory::kilobytes();

    clock.restart();
    if (tiledImageCopies)
        imagepaths::tiledToImg(freq, img, true);
    else
        transform.freqToImg(freq, img, true);
    t.inverse = clock.lap();
    t.peakAfterInverse = PeakMemory::kilobytes();

    clock.restart();
    img.exportImage(out, false);
    outputSize = static_cast<long long>(img.getNx()) * img.getNy();
    t.exporting = clock.lap();
    t.peakAfterExport = PeakMemory::kilobytes();
    return true;
}

// Here the process is required: it is what fills the image spectrum from the sound spectrum, and
// without it the inverse would have nothing to turn into an image.
bool FlowRunner::soundToImage(const std::string& in, const std::string& out, Process* p,
                              FlowTimes& t) {
    if (!p) return false;
    Stopwatch clock;
    Snd snd;
    Img img;
    if (!snd.importSound(in, 0, 0)) return false;
    inputSize = snd.getNx();
    t.importing = clock.lap();
    t.peakAfterImport = PeakMemory::kilobytes();

    SpectrumTransform transform;
    SndFreq sndFreq;
    ImgFreq imgFreq;
    clock.restart();
    toFreq(soundPath, snd, sndFreq);
    t.forward = clock.lap();
    t.peakAfterForward = PeakMemory::kilobytes();

    if (!p->setInput(0, &sndFreq) || !p->setOutput(0, &imgFreq)) return false;
    clock.restart();
    p->run();
    t.processing = clock.lap();
    t.peakAfterProcess = PeakMemory::kilobytes();

    clock.restart();
    // Only the sound side has a choice of variant here; the image side goes through
    // SpectrumTransform whatever tiledImageCopies says.
    transform.freqToImg(imgFreq, img, true);
    t.inverse = clock.lap();
    t.peakAfterInverse = PeakMemory::kilobytes();

    clock.restart();
    img.exportImage(out, false);
    outputSize = static_cast<long long>(img.getNx()) * img.getNy();
    t.exporting = clock.lap();
    t.peakAfterExport = PeakMemory::kilobytes();
    return true;
}

// The mirror of soundToImage, which needs a process for the same reason. soundPath affects just
// the inverse stage here, since the forward transform is the image one.
bool FlowRunner::imageToSound(const std::string& in, const std::string& out, Process* p,
                              FlowTimes& t) {
    if (!p) return false;
    Stopwatch clock;
    Snd snd;
    Img img;
    if (!img.importImage(in, 0, 0, 0, 0)) return false;
    inputSize = static_cast<long long>(img.getNx()) * img.getNy();
    t.importing = clock.lap();
    t.peakAfterImport = PeakMemory::kilobytes();

    SpectrumTransform transform;
    SndFreq sndFreq;
    ImgFreq imgFreq;
    clock.restart();
    transform.imgToFreq(img, imgFreq, true);
    t.forward = clock.lap();
    t.peakAfterForward = PeakMemory::kilobytes();

    // Two different spectra are bound, so the process reads one and writes the other instead of
    // working in place.
    if (!p->setInput(0, &imgFreq) || !p->setOutput(0, &sndFreq)) return false;
    clock.restart();
    p->run();
    t.processing = clock.lap();
    t.peakAfterProcess = PeakMemory::kilobytes();

    clock.restart();
    toSnd(soundPath, sndFreq, snd);
    t.inverse = clock.lap();
    t.peakAfterInverse = PeakMemory::kilobytes();

    clock.restart();
    snd.exportSound(out);
    outputSize = snd.getNx();
    t.exporting = clock.lap();
    t.peakAfterExport = PeakMemory::kilobytes();
    return true;
}
