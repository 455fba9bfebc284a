#pragma once

#include <string>

class Process;

// Seconds spent in each step of one flow.
struct FlowTimes {
    double importing = 0;
    double forward = 0;
    double processing = 0;
    double inverse = 0;
    double exporting = 0;
    // Peak resident set in kB at the end of each step, so a report can tell where the
    // peak of the whole job falls.
    long peakAfterImport = 0;
    long peakAfterForward = 0;
    long peakAfterProcess = 0;
    long peakAfterInverse = 0;
    long peakAfterExport = 0;
    double total() const { return importing + forward + processing + inverse + exporting; }
};

// Runs the steps of the four flows as the application does after its dialogs: import,
// forward transform with releaseSource, the process connected in place (effects) or from one
// spectrum to the other (mappings), inverse transform with releaseSource, export. A null
// process skips the processing step, which leaves the plain round trip.
class FlowRunner {
public:
    // Which code carries the sound spectrum transform: the core's SpectrumTransform, or one
    // of the two FFTW paths kept in the benchmark for comparison.
    enum SoundPath { CORE, HALFCOMPLEX, REAL_TO_COMPLEX };

    SoundPath soundPath = CORE;
    // The image spectrum transform: the core's, or the tiled copies kept in the benchmark.
    bool tiledImageCopies = false;
    // Size of the sound or image the flow imported, for the report.
    long long inputSize = 0;
    // Size of what it wrote.
    long long outputSize = 0;

    // False when the import fails or the process refuses its connections.
    bool soundToSound(const std::string& in, const std::string& out, Process* p, FlowTimes& t);
    bool imageToImage(const std::string& in, const std::string& out, Process* p, FlowTimes& t);
    // The mapping flows need their process: a mapping is what makes the other kind.
    bool soundToImage(const std::string& in, const std::string& out, Process* p, FlowTimes& t);
    bool imageToSound(const std::string& in, const std::string& out, Process* p, FlowTimes& t);
};
