#pragma once

// Helpers shared by the mapping tests: building any of the three mappings in a mode,
// setting its parameters by key, and reading a mapping's visiting order back from what it
// writes when it runs through the ordinary process interface.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mapping/MapFractal.h"
#include "mapping/MapScanning.h"
#include "mapping/MapZigzag.h"
#include "mapping/Mapping.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace maptest {

enum Family { SCANNING, ZIGZAG, FRACTAL };

inline const char* familyName(Family f) {
    return f == SCANNING ? "Scanning" : f == ZIGZAG ? "Zigzag" : "Fractal";
}

// Owns one mapping of any family; the mappings are destroyed as their own type.
class AnyMapping {
public:
    AnyMapping(Family f, int mode) {
        if (f == SCANNING) {
            scanning = std::make_unique<MapScanning>(mode);
            m = scanning.get();
        } else if (f == ZIGZAG) {
            zigzag = std::make_unique<MapZigzag>(mode);
            m = zigzag.get();
        } else {
            fractal = std::make_unique<MapFractal>(mode);
            m = fractal.get();
        }
    }
    Mapping& operator*() { return *m; }
    Mapping* operator->() { return m; }

private:
    std::unique_ptr<MapScanning> scanning;
    std::unique_ptr<MapZigzag> zigzag;
    std::unique_ptr<MapFractal> fractal;
    Mapping* m = nullptr;
};

using Settings = std::vector<std::pair<std::string, std::string>>;

// Sets the first record with this key from text, as the dialog would.
inline void setParam(Parameters& p, const std::string& key, const std::string& value) {
    for (Par& r : p.pars) {
        if (r.getKey() != key) continue;
        if (r.getKind() == PAR_CHOICE) r.setString(value);
        if (r.getKind() == PAR_INT || r.getKind() == PAR_INT_PRESETS) r.setInt(std::stoi(value));
        if (r.getKind() == PAR_REAL || r.getKind() == PAR_REAL_PRESETS) r.setReal(std::stof(value));
        return;
    }
    ADD_FAILURE() << "no parameter " << key;
}

inline void applySettings(Parameters& p, const Settings& settings) {
    for (const auto& kv : settings) setParam(p, kv.first, kv.second);
}

struct Point {
    int x;
    int y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// "x,y x,y ..."; a point that was never visited shows as "-".
inline std::string format(const std::vector<Point>& path) {
    std::ostringstream s;
    for (size_t i = 0; i < path.size(); i++) {
        if (i) s << ' ';
        if (path[i].x < 0)
            s << '-';
        else
            s << path[i].x << ',' << path[i].y;
    }
    return s.str();
}

// Each grid point carries a distinct non-zero code, so a value read back names its point
// and a 0 means nothing was visited there.
inline float code(int x, int y, int width) {
    return static_cast<float>(1 + x + y * width);
}
inline Point decode(float v, int width) {
    const int c = static_cast<int>(v) - 1;
    if (c < 0) return Point{-1, -1};
    return Point{c % width, c / width};
}

// Runs m (in MAPPING_IMG_TO_SND) on an nx by ny image of coded pixels: sample n of the
// output names the n-th point visited.
inline std::vector<Point> walkImage(Mapping& m, int nx, int ny) {
    Img in(nx, ny);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) in.set(x, y, code(x, y, nx));
    Snd out;
    EXPECT_TRUE(m.setInput(0, &in));
    EXPECT_TRUE(m.setOutput(0, &out));
    EXPECT_TRUE(m.run());
    std::vector<Point> path;
    for (int i = 0; i < out.getNx(); i++) path.push_back(decode(out.get(i), nx));
    return path;
}

// Runs m (in MAPPING_SND_TO_IMG) on a sound of n * n samples numbered from 1: the pixel
// holding sample c + 1 is the c-th point visited.
inline std::vector<Point> walkSound(Mapping& m, int n) {
    Snd in(n * n);
    for (int i = 0; i < n * n; i++) in.set(i, static_cast<float>(i + 1));
    Img out;
    EXPECT_TRUE(m.setInput(0, &in));
    EXPECT_TRUE(m.setOutput(0, &out));
    EXPECT_TRUE(m.run());
    std::vector<Point> path(static_cast<size_t>(out.getNx()) * out.getNy(), Point{-1, -1});
    for (int y = 0; y < out.getNy(); y++)
        for (int x = 0; x < out.getNx(); x++) {
            const int c = static_cast<int>(out.get(x, y)) - 1;
            if (c >= 0 && c < static_cast<int>(path.size())) path[static_cast<size_t>(c)] = Point{x, y};
        }
    return path;
}

// Runs m (in MAPPING_IMGFREQ_TO_SNDFREQ) on a 2nx by 2ny image spectrum, so that the path
// grid is nx by ny. Bin (x, y) of the quadrant holds (code, -code), its mirror (-x, y) holds
// (-code, code); bin 2n of the output names the n-th point, and bin 2n + 1 must hold the
// mirror, or (0, 0) for a point in column 0.
inline std::vector<Point> walkImageSpectrum(Mapping& m, int nx, int ny) {
    ImgFreq in(2 * nx, 2 * ny);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
            const float c = code(x, y, nx);
            in.set(x, y, c, -c);
            if (x != 0) in.set(-x, y, -c, c);
        }
    SndFreq out;
    EXPECT_TRUE(m.setInput(0, &in));
    EXPECT_TRUE(m.setOutput(0, &out));
    EXPECT_TRUE(m.run());
    EXPECT_EQ(out.getNx(), 4 * nx * ny);
    std::vector<Point> path;
    for (int n = 0; n < nx * ny; n++) {
        float re = 0, im = 0, mre = 0, mim = 0;
        out.get(2 * n, re, im);
        out.get(2 * n + 1, mre, mim);
        const Point p = decode(re, nx);
        path.push_back(p);
        // Bin 0 keeps no imaginary part.
        EXPECT_EQ(im, n == 0 ? 0.0f : -re) << "bin " << 2 * n;
        const float mirror = p.x > 0 ? -re : 0.0f;
        EXPECT_EQ(mre, mirror) << "bin " << 2 * n + 1;
        EXPECT_EQ(mim, -mirror) << "bin " << 2 * n + 1;
    }
    return path;
}

// Runs m (in MAPPING_SNDFREQ_TO_IMGFREQ) on the spectrum of a sound of 4 n * n samples,
// so that the path grid is n by n; bin k holds (k + 1, k + 1). The quadrant bin that
// holds bin 2c is the c-th point; its mirror must hold bin 2c + 1, and everything outside
// the quadrant and its mirror must stay 0.
inline std::vector<Point> walkSoundSpectrum(Mapping& m, int n) {
    SndFreq in(4 * n * n);
    for (int k = 0; k <= 2 * n * n; k++) in.set(k, static_cast<float>(k + 1), static_cast<float>(k + 1));
    ImgFreq out;
    EXPECT_TRUE(m.setInput(0, &in));
    EXPECT_TRUE(m.setOutput(0, &out));
    EXPECT_TRUE(m.run());
    EXPECT_EQ(out.getNx(), 2 * n);
    EXPECT_EQ(out.getNy(), 2 * n);
    std::vector<Point> path(static_cast<size_t>(n) * n, Point{-1, -1});
    for (int y = -1; y <= n + 1; y++)
        for (int x = -n - 1; x <= n + 1; x++) {
            float re = 0, im = 0;
            out.get(x, y, re, im);
            const bool quadrant = y >= 0 && y < n && x >= 0 && x < n;
            const bool mirror = y >= 0 && y < n && x < 0 && x > -n;
            if (quadrant) {
                const int k = static_cast<int>(re) - 1;
                if (k < 0 || k % 2 != 0 || k / 2 >= n * n) {
                    ADD_FAILURE() << "bin " << x << "," << y << " holds " << re;
                    continue;
                }
                EXPECT_EQ(im, k == 0 ? 0.0f : re);
                path[static_cast<size_t>(k / 2)] = Point{x, y};
                float mre = 0, mim = 0;
                out.get(-x, y, mre, mim);
                if (x != 0) {
                    EXPECT_EQ(mre, static_cast<float>(k + 2)) << -x << "," << y;
                    EXPECT_EQ(mim, static_cast<float>(k + 2)) << -x << "," << y;
                }
            } else if (!mirror) {
                EXPECT_EQ(re, 0.0f) << x << "," << y;
                EXPECT_EQ(im, 0.0f) << x << "," << y;
            }
        }
    return path;
}

}  // namespace maptest
