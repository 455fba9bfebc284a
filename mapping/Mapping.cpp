/*
 * Runs one pass between a sound and an image, or between their spectra. process casts the
 * connected slots to the types of the mode, picks a starting grid and hands both to one of four
 * passes. The pass publishes its objects in the member pointers, lets the subclass round the grid,
 * sizes the output and calls generatePath, which comes back through visitPixel for every point.
 * The pointers and pathIndex are thus shared between pass and subclass, so one mapping object
 * cannot run two passes at the same time.
 */
#include "mapping/Mapping.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "mapping/SignalSet.h"
#include "process/Numeric.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

Mapping::Mapping(const std::string& id, const std::string& title, int mode)
    : Process(id, title),
      mode(mode),
      aspect(1.0f),
      snd(nullptr),
      img(nullptr),
      sndFreq(nullptr),
      imgFreq(nullptr),
      pathIndex(0) {
    setNumInputs(1);
    setNumOutputs(1);
}

Mapping::~Mapping() {
    clearSignals();
}

void Mapping::clearSignals() {
    snd = nullptr;
    img = nullptr;
    sndFreq = nullptr;
    imgFreq = nullptr;
}

// setInput compares this code with the object's own type, which is what makes the static_casts in
// process valid. The mode must therefore not change while objects are connected.
int32_t Mapping::getInputType(int32_t i) {
    if (i != 0) return OBJ_NONE;
    switch (mode) {
        case MAPPING_SND_TO_IMG: return OBJ_SND;
        case MAPPING_IMG_TO_SND: return OBJ_IMG;
        case MAPPING_SNDFREQ_TO_IMGFREQ: return OBJ_SNDFREQ;
        case MAPPING_IMGFREQ_TO_SNDFREQ: return OBJ_IMGFREQ;
        default: return OBJ_NONE;
    }
}

int32_t Mapping::getOutputType(int32_t i) {
    if (i != 0) return OBJ_NONE;
    switch (mode) {
        case MAPPING_SND_TO_IMG: return OBJ_IMG;
        case MAPPING_IMG_TO_SND: return OBJ_SND;
        case MAPPING_SNDFREQ_TO_IMGFREQ: return OBJ_IMGFREQ;
        case MAPPING_IMGFREQ_TO_SNDFREQ: return OBJ_SNDFREQ;
        default: return OBJ_NONE;
    }
}

bool Mapping::process() {
    if (!slotsFilled(1)) return false;

    // Connection has already matched the type codes to the mode.
    SignalSet in;
    SignalSet out;
    switch (mode) {
        case MAPPING_SND_TO_IMG:
            in.snd = static_cast<Snd*>(inputs[0]);
            out.img = static_cast<Img*>(outputs[0]);
            break;
        case MAPPING_IMG_TO_SND:
            in.img = static_cast<Img*>(inputs[0]);
            out.snd = static_cast<Snd*>(outputs[0]);
            break;
        case MAPPING_SNDFREQ_TO_IMGFREQ:
            in.sndFreq = static_cast<SndFreq*>(inputs[0]);
            out.imgFreq = static_cast<ImgFreq*>(outputs[0]);
            break;
        case MAPPING_IMGFREQ_TO_SNDFREQ:
            in.imgFreq = static_cast<ImgFreq*>(inputs[0]);
            out.sndFreq = static_cast<SndFreq*>(outputs[0]);
            break;
        default:
            // Leaving here also keeps an unknown mode out of the default branch of the last
            // switch, which would dereference null pointers.
            return true;
    }

    int nx = 0;
    int ny = 0;
    if (mode == MAPPING_SND_TO_IMG || mode == MAPPING_SNDFREQ_TO_IMGFREQ) {
        // A spectrum counts the samples of the sound it belongs to, not its bins.
        const int n = mode == MAPPING_SND_TO_IMG ? in.snd->getNx() : in.sndFreq->getNx();
        chooseGrid(n, aspect, nx, ny);
    } else if (mode == MAPPING_IMG_TO_SND) {
        nx = in.img->getNx();
        ny = in.img->getNy();
    } else {
        nx = in.imgFreq->getNx();
        ny = in.imgFreq->getNy();
    }

    switch (mode) {
        case MAPPING_SND_TO_IMG: return mapSndToImg(*in.snd, *out.img, nx, ny);
        case MAPPING_IMG_TO_SND: return mapImgToSnd(*in.img, *out.snd, nx, ny);
        case MAPPING_SNDFREQ_TO_IMGFREQ:
            return mapSndFreqToImgFreq(*in.sndFreq, *out.imgFreq, nx, ny);
        default: return mapImgFreqToSndFreq(*in.imgFreq, *out.sndFreq, nx, ny);
    }
}

// Truncation can leave samples without a point: 50000 samples give a root of 223.6 and a 223 by
// 223 grid of 49729 points, 271 short, unless adjustSize enlarges it. A count of zero or less
// gives 1 by 1.
void Mapping::chooseGrid(int n, float aspect, int& nx, int& ny) {
    // The root is rounded to single precision before truncation: 99 999 999 samples give
    // 10000, not 9999.
    const float s = static_cast<float>(std::sqrt(static_cast<double>(imax(0, n))));
    const float w = s * aspect;
    const float h = s / aspect;
    nx = imax(1, static_cast<int>(w));
    ny = imax(1, static_cast<int>(h));
}

bool Mapping::outputFits(int nx, int ny) const {
    // Tested before multiplying, because two negative sides would give a positive product.
    if (nx < 0 || ny < 0) return false;
    // The products are formed in 64 bits, where two 32-bit sides cannot overflow. As a sound,
    // 46340 by 46340 (2147395600) fits and 46341 by 46341 (2147488281) does not.
    const int64_t w = nx;
    const int64_t h = ny;
    int64_t count = 0;
    switch (mode) {
        case MAPPING_SND_TO_IMG: count = w * h + w; break;
        case MAPPING_IMG_TO_SND: count = w * h; break;
        case MAPPING_SNDFREQ_TO_IMGFREQ: count = (h + 4) * w + 4; break;
        case MAPPING_IMGFREQ_TO_SNDFREQ: count = w * h + 2; break;
        default: break;
    }
    return count <= std::numeric_limits<int32_t>::max();
}

// The four passes share one shape: rate, pointers, grid rounding, output sizing (which
// zero-fills it), path. A grid whose output cannot be counted in 32 bits (a long thin
// image rounded up to a square, say) leaves the output empty instead.

bool Mapping::mapSndToImg(Snd& in, Img& out, int nx, int ny) {
    out.copySampleRate(in);
    clearSignals();
    // The pointers are set before adjustSize and generatePath run, so both overrides can look at
    // the signals of the pass.
    snd = &in;
    img = &out;
    adjustSize(nx, ny);
    if (!outputFits(nx, ny)) {
        out.setSize(0, 0);
        clearSignals();
        return false;
    }
    // Sizing comes after adjustSize, which may change the grid, and before the path, which writes
    // into the output.
    out.setSize(nx, ny);
    // visitPixel only counts upwards, so without this reset a second pass would go on from the
    // last index of the first.
    pathIndex = 0;
    generatePath(nx, ny);
    clearSignals();
    return true;
}

bool Mapping::mapImgToSnd(Img& in, Snd& out, int nx, int ny) {
    out.copySampleRate(in);
    clearSignals();
    img = &in;
    snd = &out;
    adjustSize(nx, ny);
    if (!outputFits(nx, ny)) {
        out.setNx(0);
        clearSignals();
        return false;
    }
    // The int product cannot overflow here, since outputFits has already checked it in 64 bits.
    out.setNx(nx * ny);
    pathIndex = 0;
    generatePath(nx, ny);
    clearSignals();
    return true;
}

bool Mapping::mapSndFreqToImgFreq(SndFreq& in, ImgFreq& out, int nx, int ny) {
    out.copySampleRate(in);
    clearSignals();
    sndFreq = &in;
    imgFreq = &out;
    adjustSize(nx, ny);
    if (!outputFits(nx, ny)) {
        out.setSize(0, 0);
        clearSignals();
        return false;
    }
    out.setSize(nx, ny);
    pathIndex = 0;
    // The path gets half of each side, rounded down, as each point also serves its mirrored
    // column. An 8 by 6 grid gives a 4 by 3 path of 12 points, which draw on bins 0 to 23.
    generatePath(nx / 2, ny / 2);
    clearSignals();
    return true;
}

bool Mapping::mapImgFreqToSndFreq(ImgFreq& in, SndFreq& out, int nx, int ny) {
    out.copySampleRate(in);
    clearSignals();
    imgFreq = &in;
    sndFreq = &out;
    adjustSize(nx, ny);
    if (!outputFits(nx, ny)) {
        out.setNx(0);
        clearSignals();
        return false;
    }
    // The size is the full sample count of the grid, not the number of path points, which is about
    // a quarter of it.
    out.setNx(nx * ny);
    pathIndex = 0;
    generatePath(nx / 2, ny / 2);
    clearSignals();
    return true;
}

// In the spectrum modes the third point of a path has c = 2 and pairs bins 4 and 5 with columns x
// and -x of row y.
void Mapping::visitPixel(int x, int y) {
    const int c = pathIndex;
    pathIndex = c + 1;
    float re = 0.0f;
    float im = 0.0f;
    switch (mode) {
        case MAPPING_SND_TO_IMG:
            img->set(x, y, snd->get(c));
            break;
        case MAPPING_IMG_TO_SND:
            snd->set(c, img->get(x, y));
            break;
        case MAPPING_SNDFREQ_TO_IMGFREQ:
            // Column 0 has no mirror, so the odd bin of such a point is not placed.
            sndFreq->get(2 * c, re, im);
            imgFreq->set(x, y, re, im);
            if (x != 0) {
                sndFreq->get(2 * c + 1, re, im);
                imgFreq->set(-x, y, re, im);
            }
            break;
        case MAPPING_IMGFREQ_TO_SNDFREQ:
            imgFreq->get(x, y, re, im);
            sndFreq->set(2 * c, re, im);
            // For column 0 the odd bin is not written and keeps the zero from the sizing of the
            // output.
            if (x != 0) {
                imgFreq->get(-x, y, re, im);
                sndFreq->set(2 * c + 1, re, im);
            }
            break;
        default:
            break;
    }
}
