// quorvane_bench: runs one measured piece of work per call and prints one line of
// key=value fields, for scripts/bench to collect. Peak memory is measured from outside.
//
//   quorvane_bench job MODE NAME IN OUT [--path core|halfcomplex|r2c] [--tiled] [KEY=VALUE ...]
//       MODE snd2snd, img2img, snd2img or img2snd; NAME a menu entry, or "none" for the
//       plain round trip. The parameters are set as the dialog would set them. --path picks
//       the code of the sound transform, --tiled the image copies kept in the benchmark
//       (Image 2 Image only).
//   quorvane_bench fftw sound r2r|r2c N
//   quorvane_bench fftw image NX NY
//   quorvane_bench math NBINS
//   quorvane_bench list snd|img|snd2img|img2snd

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/FftwFloor.h"
#include "bench/FlowRunner.h"
#include "bench/MathFloor.h"
#include "bench/ProcessFactory.h"
#include "process/Process.h"

namespace {

// Returns the exit status for a bad command line, so callers can write return usage(). A job that
// starts but fails gives 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: quorvane_bench job MODE NAME IN OUT [--path core|halfcomplex|r2c] "
                 "[--tiled] [KEY=VALUE ...]\n"
                 "       quorvane_bench fftw sound r2r|r2c N | fftw image NX NY\n"
                 "       quorvane_bench math NBINS\n"
                 "       quorvane_bench list snd|img|snd2img|img2snd\n");
    return 2;
}

// Reads leading decimal digits and ignores what follows; text without a number gives 0.
int toInt(const char* s) {
    return static_cast<int>(std::strtol(s, nullptr, 10));
}

// The process family a mode's menu offers.
std::string familyOf(const std::string& mode) {
    // Effects are filed under one kind of signal, while mapping modes already equal their family
    // names. An unknown mode passes through unchanged and is rejected later by job().
    if (mode == "snd2snd") return "snd";
    if (mode == "img2img") return "img";
    return mode;
}

// Settles the options, the process and its parameters before any flow runs, so a bad argument
// costs no import. The result line goes to standard output only on success, and messages go to
// standard error.
int job(const std::vector<std::string>& args) {
    if (args.size() < 4) return usage();
    const std::string mode = args[0], name = args[1], in = args[2], out = args[3];
    FlowRunner runner;
    std::vector<std::string> assignments;
    std::string pathName = "core";
    for (size_t i = 4; i < args.size(); i++) {
        // A trailing --path without a value falls through to the assignments. There it is refused
        // for lacking '=', or by the usage message when the name is "none".
        if (args[i] == "--path" && i + 1 < args.size()) {
            pathName = args[++i];
        } else if (args[i] == "--tiled") {
            runner.tiledImageCopies = true;
        } else {
            assignments.push_back(args[i]);
        }
    }
    // The text is kept beside the enum because the report prints it back. An unknown path stops
    // here, whatever the mode.
    if (pathName == "halfcomplex")
        runner.soundPath = FlowRunner::HALFCOMPLEX;
    else if (pathName == "r2c")
        runner.soundPath = FlowRunner::REAL_TO_COMPLEX;
    else if (pathName != "core")
        return usage();

    // Owns the process for the whole job; the flows only receive the raw pointer. It stays null
    // for "none".
    std::shared_ptr<Process> process;
    if (name != "none") {
        // An unknown mode with a named process already ends here, since no table entry has that
        // family. The last else below is therefore reached only with "none".
        process = ProcessFactory::make(familyOf(mode), name);
        if (!process) {
            std::fprintf(stderr, "bench: no %s process \"%s\" in this build\n", mode.c_str(),
                         name.c_str());
            return 2;
        }
        if (!ProcessFactory::setParameters(*process, assignments)) return 2;
    } else if (!assignments.empty()) {
        // Without a process there is nothing to take the parameters, so they are refused rather
        // than ignored.
        return usage();
    }

    FlowTimes t;
    bool ok = false;
    if (mode == "snd2snd") {
        ok = runner.soundToSound(in, out, process.get(), t);
    } else if (mode == "img2img") {
        ok = runner.imageToImage(in, out, process.get(), t);
    } else if (mode == "snd2img" || mode == "img2snd") {
        // "none" is valid for the two effect modes only, as a mapping flow cannot skip its
        // process.
        if (!process) {
            std::fprintf(stderr, "bench: a mapping flow needs a mapping\n");
            return 2;
        }
        ok = mode == "snd2img" ? runner.soundToImage(in, out, process.get(), t)
                               : runner.imageToSound(in, out, process.get(), t);
    } else {
        std::fprintf(stderr, "bench: mode %s is not in this build\n", mode.c_str());
        return 2;
    }
    // Status 1 separates a failed run from the 2 given for bad arguments.
    if (!ok) {
        std::fprintf(stderr, "bench: the %s job on %s failed\n", mode.c_str(), in.c_str());
        return 1;
    }
    std::printf("job mode=%s name=%s path=%s in=%lld out=%lld import=%.6f forward=%.6f "
                "process=%.6f inverse=%.6f export=%.6f total=%.6f peak_import=%ld peak_forward=%ld peak_process=%ld "
                "peak_inverse=%ld peak_export=%ld\n",
                mode.c_str(), name.c_str(), pathName.c_str(), runner.inputSize,
                runner.outputSize, t.importing, t.forward, t.processing, t.inverse, t.exporting,
                t.total(), t.peakAfterImport, t.peakAfterForward, t.peakAfterProcess,
                t.peakAfterInverse, t.peakAfterExport);
    return 0;
}

// Sound and image results share this one format; a sound run passes ny = 1.
void printFftw(const char* kind, int nx, int ny, const FftwTimes& t) {
    std::printf("fftw kind=%s nx=%d ny=%d plan_fwd=%.6f exec_fwd=%.6f plan_inv=%.6f "
                "exec_inv=%.6f\n",
                kind, nx, ny, t.planForward, t.executeForward, t.planInverse, t.executeInverse);
}

int fftw(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "sound" && (args[1] == "r2r" || args[1] == "r2c")) {
        const int n = toInt(args[2].c_str());
        // The second argument chooses the transform: true for r2c, false for r2r. The same word is
        // printed as the kind.
        printFftw(args[1].c_str(), n, 1, FftwFloor::sound(n, args[1] == "r2c"));
        return 0;
    }
    if (args.size() == 3 && args[0] == "image") {
        const int nx = toInt(args[1].c_str()), ny = toInt(args[2].c_str());
        printFftw("r2c2d", nx, ny, FftwFloor::image(nx, ny));
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Drops the program name and the command, so args[0] is the first word after the command. It
    // is empty when only a command was given.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "job") return job(args);
    if (command == "fftw") return fftw(args);
    if (command == "math" && args.size() == 1) {
        const int nbins = toInt(args[0].c_str());
        // The three passes run one after another, each on its own fresh copy of the same noise. A
        // count below 1 prints zeros.
        const double polar = MathFloor::polarRoundTrip(nbins);
        const double withPow = MathFloor::polarRoundTripWithPow(nbins);
        const double comb = MathFloor::cosineAndTwoPowers(nbins);
        std::printf("math nbins=%d polar=%.6f polar_pow=%.6f cos_pow2=%.6f\n", nbins, polar,
                    withPow, comb);
        return 0;
    }
    if (command == "list" && args.size() == 1) {
        // One name per line in table order; an unknown family prints nothing and still returns 0.
        for (const std::string& n : ProcessFactory::names(args[0])) std::printf("%s\n", n.c_str());
        return 0;
    }
    // Reached by an unknown command, and by math or list with the wrong number of arguments.
    return usage();
}
