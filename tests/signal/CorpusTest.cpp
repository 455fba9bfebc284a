// Real images and sounds that no one here made, from four Debian packages (fetched and
// cached by scripts/fetch-corpus): every file goes through the image import and the sound
// import, each must give its expected result within a couple of seconds, and every file
// that decodes must match an independent decoder (netpbm for PNM, djpeg for JPEG,
// pngtopnm for PNG, sox for sounds). The tables list the files that decode, with their
// sizes; every other file of the corpus must be refused cleanly.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "signal/Img.h"
#include "signal/Snd.h"

namespace {

// How the reference decoder makes 8-bit grey of the file.
enum Ref { PNM, JPEG, PNG, JPEG_CMYK };

// One row of IMAGES. The path is relative to the corpus root and must equal the name corpusFiles
// gives, since the test looks it up as a map key. Width and height are checked twice, against the
// imported image and against the reference decoder's output.
struct ImageCase {
    const char* path;
    int width;
    int height;
    Ref ref;
};

// One row of SOUNDS. Most rows stop after the fourth value and take the defaults below; a row that
// needs only the last member has to write out both null pointers before it. Frames are counted per
// channel, so a stereo file of 3307 frames holds 6614 samples.
struct SoundCase {
    const char* path;
    int frames;
    int rate;
    int channels;
    // Where sox reads the file differently from the sound library (or not at all), the
    // samples of this chunk go to sox as raw data of this kind: G.711 in AIFC, which sox
    // does not take from that container, and a stereo 8SVX file, whose CHAN chunk the
    // library ignores (it reads the two halves of the body as one channel).
    const char* rawChunk = nullptr;
    // Goes to the shell unquoted so that it splits into separate sox options. It must be set
    // whenever rawChunk is, because the test builds a std::string from it.
    const char* rawKind = nullptr;
    // A header announcing more frames than the data holds: sox gives these, and the rest of
    // the sound is silent.
    int decoded = -1;
};

// Being listed here is what makes a file count as decodable: the test demands refusal for a name
// that is not found. A new corpus file that decodes therefore needs a row, with the width before
// the height, as in max-height.png with 1 and 65535.
const ImageCase IMAGES[] = {
        {"gdk-pixbuf/bug143608-comment.jpg", 640, 428, JPEG},
        {"gdk-pixbuf/bug725582-testrotate.jpg", 640, 428, JPEG},
        {"gdk-pixbuf/bug725582-testrotate.png", 428, 640, PNG},
        {"gdk-pixbuf/dpi.jpeg", 48, 48, JPEG},
        {"gdk-pixbuf/dpi.png", 48, 48, PNG},
        {"gdk-pixbuf/icc-profile.jpeg", 48, 48, JPEG},
        {"gdk-pixbuf/icc-profile.png", 48, 48, PNG},
        {"gdk-pixbuf/issue70.jpg", 3120, 4208, JPEG},
        {"gdk-pixbuf/premature-end.png", 256, 256, PNG},
        {"gdk-pixbuf/test-image.png", 89, 96, PNG},
        {"gdk-pixbuf/test-images/fail/invalid.2.ppm", 10, 10, PNM},
        {"gdk-pixbuf/test-images/gif-test-suite/all-blues.png", 16, 16, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/all-greens.png", 16, 16, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/all-reds.png", 16, 16, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-erase.0.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-erase.1.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-erase.2.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-erase.3.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-fill.0.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-fill.1.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-fill.2.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation-fill.3.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation.0.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation.1.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation.2.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/animation.3.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/checkerboard.png", 8, 8, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/four-colors-transparent.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/four-colors.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/high-color.png", 32, 32, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/image-inside-bg.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/image-outside-bg.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/image-overlap-bg.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/max-height.png", 1, 65535, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/max-width.png", 65535, 1, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/missing-pixels.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/random-image.png", 100, 100, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/random_image.png", 100, 100, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/transparent-dot.png", 1, 1, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/white-dot.png", 1, 1, PNG},
        {"gdk-pixbuf/test-images/gif-test-suite/white-hline2.png", 2, 1, PNG},
        {"gdk-pixbuf/test-images/randomly-modified/valid.1.jpeg", 400, 400, JPEG},
        {"gdk-pixbuf/test-images/randomly-modified/valid.1.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/randomly-modified/valid.1.ppm", 10, 10, PNM},
        {"gdk-pixbuf/test-images/randomly-modified/valid.2.jpeg", 400, 400, JPEG},
        {"gdk-pixbuf/test-images/randomly-modified/valid.2.ppm", 10, 10, PNM},
        {"gdk-pixbuf/test-images/randomly-modified/valid.3.ppm", 8, 8, PNM},
        {"gdk-pixbuf/test-images/randomly-modified/valid.4.ppm", 10, 10, PNM},
        {"gdk-pixbuf/test-images/reftests/bug696331.png.ref.png", 96, 96, PNG},
        {"gdk-pixbuf/test-images/reftests/bug785447.ico.ref.png", 128, 128, PNG},
        {"gdk-pixbuf/test-images/reftests/cat.jpg", 512, 512, JPEG},
        {"gdk-pixbuf/test-images/reftests/cat.jpg.ref.png", 512, 512, PNG},
        {"gdk-pixbuf/test-images/reftests/colormap-too-small.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/mandatory-bitmasks.bmp.ref.png", 350, 400, PNG},
        {"gdk-pixbuf/test-images/reftests/rle-too-many-pixels-2.tga.ref.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/reftests/rle-too-many-pixels.tga.ref.png", 2, 2, PNG},
        {"gdk-pixbuf/test-images/reftests/squares.ico.ref.png", 100, 100, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-16bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-16bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-16bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-16bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-16bpp.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-24bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-24bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-24bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-24bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-32bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-32bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-32bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-32bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-8bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-8bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-8bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-8bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-16bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-16bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-16bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-16bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-8bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-8bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-8bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-8bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-opaque.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-16bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-16bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-16bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-16bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-8bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-8bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-8bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray-rle-8bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-gray.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-opaque.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-24bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-24bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-24bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-24bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-32bpp-bottom-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-32bpp-bottom-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-32bpp-top-left.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-32bpp-top-right.tga.ref.png", 48, 48, PNG},
        {"gdk-pixbuf/test-images/reftests/tga/gtk-logo.ref.png", 48, 48, PNG},
        {"go-image/video-001.221212.jpeg", 150, 103, JPEG},
        {"go-image/video-001.221212.png", 150, 103, PNG},
        {"go-image/video-001.cmyk.jpeg", 150, 103, JPEG_CMYK},
        {"go-image/video-001.cmyk.png", 150, 103, PNG},
        {"go-image/video-001.jpeg", 150, 103, JPEG},
        {"go-image/video-001.png", 150, 103, PNG},
        {"go-image/video-001.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.progressive.truncated.jpeg", 150, 103, JPEG},
        {"go-image/video-001.progressive.truncated.png", 150, 103, PNG},
        {"go-image/video-001.q50.410.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.410.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.411.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.411.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.420.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.420.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.422.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.422.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.440.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.440.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.444.jpeg", 150, 103, JPEG},
        {"go-image/video-001.q50.444.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-001.rgb.jpeg", 150, 103, JPEG},
        {"go-image/video-001.rgb.png", 150, 103, PNG},
        {"go-image/video-001.separate.dc.progression.jpeg", 150, 103, JPEG},
        {"go-image/video-001.separate.dc.progression.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-005.gray.jpeg", 150, 103, JPEG},
        {"go-image/video-005.gray.png", 150, 103, PNG},
        {"go-image/video-005.gray.q50.2x2.jpeg", 150, 103, JPEG},
        {"go-image/video-005.gray.q50.2x2.progressive.jpeg", 150, 103, JPEG},
        {"go-image/video-005.gray.q50.jpeg", 150, 103, JPEG},
        {"go-image/video-005.gray.q50.progressive.jpeg", 150, 103, JPEG},
        {"go-pngsuite/basn0g01-30.png", 30, 30, PNG},
        {"go-pngsuite/basn0g01.png", 32, 32, PNG},
        {"go-pngsuite/basn0g02-29.png", 29, 29, PNG},
        {"go-pngsuite/basn0g02.png", 32, 32, PNG},
        {"go-pngsuite/basn0g04-31.png", 31, 31, PNG},
        {"go-pngsuite/basn0g04.png", 32, 32, PNG},
        {"go-pngsuite/basn0g08.png", 32, 32, PNG},
        {"go-pngsuite/basn0g16.png", 32, 32, PNG},
        {"go-pngsuite/basn2c08.png", 32, 32, PNG},
        {"go-pngsuite/basn2c16.png", 32, 32, PNG},
        {"go-pngsuite/basn3p01.png", 32, 32, PNG},
        {"go-pngsuite/basn3p02.png", 32, 32, PNG},
        {"go-pngsuite/basn3p04-31i.png", 31, 31, PNG},
        {"go-pngsuite/basn3p04.png", 32, 32, PNG},
        {"go-pngsuite/basn3p08-trns.png", 32, 32, PNG},
        {"go-pngsuite/basn3p08.png", 32, 32, PNG},
        {"go-pngsuite/basn4a08.png", 32, 32, PNG},
        {"go-pngsuite/basn4a16.png", 32, 32, PNG},
        {"go-pngsuite/basn6a08.png", 32, 32, PNG},
        {"go-pngsuite/basn6a16.png", 32, 32, PNG},
        {"go-pngsuite/ftbbn0g01.png", 32, 32, PNG},
        {"go-pngsuite/ftbbn0g02.png", 32, 32, PNG},
        {"go-pngsuite/ftbbn0g04.png", 32, 32, PNG},
        {"go-pngsuite/ftbbn2c16.png", 32, 32, PNG},
        {"go-pngsuite/ftbbn3p08.png", 32, 32, PNG},
        {"go-pngsuite/ftbgn2c16.png", 32, 32, PNG},
        {"go-pngsuite/ftbgn3p08.png", 32, 32, PNG},
        {"go-pngsuite/ftbrn2c08.png", 32, 32, PNG},
        {"go-pngsuite/ftbwn0g16.png", 32, 32, PNG},
        {"go-pngsuite/ftbwn3p08.png", 32, 32, PNG},
        {"go-pngsuite/ftbyn3p08.png", 32, 32, PNG},
        {"go-pngsuite/ftp0n0g08.png", 32, 32, PNG},
        {"go-pngsuite/ftp0n2c08.png", 32, 32, PNG},
        {"go-pngsuite/ftp0n3p08.png", 32, 32, PNG},
        {"go-pngsuite/ftp1n3p08.png", 32, 32, PNG},
        {"python-imghdrdata/python-raw.jpg", 16, 16, JPEG},
        {"python-imghdrdata/python.jpg", 16, 16, JPEG},
        {"python-imghdrdata/python.pbm", 16, 16, PNM},
        {"python-imghdrdata/python.pgm", 16, 16, PNM},
        {"python-imghdrdata/python.png", 16, 16, PNG},
        {"python-imghdrdata/python.ppm", 16, 16, PNM},
};

// Membership decides the expected outcome here as well, so the images of the corpus, being absent
// from this table, must be refused by the sound import. The frame count is what the import
// reports, including silent frames at the end: in secosmic_lo.wav 36490 - 36000 leaves 490 of
// them.
const SoundCase SOUNDS[] = {
        {"python-audiodata/pluck-alaw.aifc", 3307, 11025, 2, "SSND", "-t al -c 2"},
        {"python-audiodata/pluck-pcm16.aiff", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm16.au", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm16.wav", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm24.aiff", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm24.au", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm24.wav", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm32.aiff", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm32.au", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm32.wav", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm8.aiff", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm8.au", 3307, 11025, 2},
        {"python-audiodata/pluck-pcm8.wav", 3307, 11025, 2},
        {"python-audiodata/pluck-ulaw.aifc", 3307, 11025, 2, "SSND", "-t ul -c 2"},
        {"python-audiodata/pluck-ulaw.au", 3307, 11025, 2},
        {"pygame/boom.wav", 12432, 11025, 1},
        {"pygame/car_door.wav", 3735, 11025, 1},
        {"pygame/house_lo.wav", 78331, 11025, 1},
        {"pygame/punch.wav", 4041, 11025, 1},
        // MS ADPCM whose fact chunk gives 36,490 frames; its 72 blocks hold 36,000.
        {"pygame/secosmic_lo.wav", 36490, 11025, 1, nullptr, nullptr, 36000},
        {"pygame/whiff.wav", 5791, 11025, 1},
        {"python-sndhdrdata/sndhdr.8svx", 10, 44100, 1, "BODY", "-t raw -e signed -b 8 -c 1"},
        {"python-sndhdrdata/sndhdr.aifc", 5, 44100, 2},
        {"python-sndhdrdata/sndhdr.aiff", 5, 44100, 2},
        {"python-sndhdrdata/sndhdr.au", 5, 44100, 2},
        {"python-sndhdrdata/sndhdr.voc", 3, 44100, 2},
        {"python-sndhdrdata/sndhdr.wav", 5, 44100, 2},
};

// Wall-clock limit for one import call. The reference decoder runs after the measurement and does
// not count towards it.
const double SECONDS_PER_FILE = 2.0;

// Written by Corpus::SetUpTestSuite and then read by corpusFiles and the tests. Empty means that
// the fetch script failed or printed no path.
std::string corpusDir;

// Makes one shell word of any string by putting it in single quotes. A quote inside has to close
// the word, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    // Both branches build a std::string because the conditional operator needs one common type.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The steady clock is used because it does not jump when the system time is adjusted, which would
// distort the limit check.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the binary PGM (maxval 255) a reference pipeline wrote.
bool readPgm(const std::string& path, int& w, int& h, std::vector<unsigned char>& px) {
    // The pixels are replaced only on success, whereas w and h may already hold the header's
    // values when false is returned.
    const std::vector<unsigned char> b = testutil::readBytes(path);
    size_t pos = 0;
    // Reads the next decimal number of the header, starting at pos and leaving pos on the first
    // character after the digits. White space and comments before the number are skipped; false
    // means that no digit followed them.
    auto field = [&](long& v) {
        while (pos < b.size() && (isspace(b[pos]) || b[pos] == '#')) {
            // Stops on the newline rather than after it; the outer loop then skips the newline as
            // ordinary white space.
            if (b[pos] == '#')
                while (pos < b.size() && b[pos] != '\n') pos++;
            else
                pos++;
        }
        // The caller's variable is uninitialised, so the digits must start adding up from 0.
        v = 0;
        const size_t start = pos;
        while (pos < b.size() && isdigit(b[pos])) v = v * 10 + (b[pos++] - '0');
        // Tells a real 0 from a missing number, since v is 0 in both cases.
        return pos > start;
    };
    // The length is tested first so that a shorter buffer is not indexed. P5 is the binary grey
    // format; the text variant P2 and the colour variant P6 are refused.
    if (b.size() < 2 || b[0] != 'P' || b[1] != '5') return false;
    pos = 2;
    long lw, lh, maxval;
    // The || operators run from left to right, which keeps the reads in file order: a header of
    // P5, 150 103 and 255 gives lw 150, lh 103 and maxval 255. That maxval means one byte per
    // pixel, as the copy below assumes.
    if (!field(lw) || !field(lh) || !field(maxval) || maxval != 255) return false;
    // Exactly one white space byte separates the maxval from the pixels. Skipping more, as field
    // does, would swallow leading pixels whose value happens to be 10 or 32.
    pos++;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    if (b.size() - pos < static_cast<size_t>(lw * lh)) return false;
    // Takes lw * lh bytes, row after row from the top, and ignores whatever follows them. The
    // casts give the signed offsets that iterator arithmetic works with.
    px.assign(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + lw * lh));
    return true;
}

// The sample bytes of an IFF chunk (SSND after its offset and block size fields).
std::vector<unsigned char> chunkData(const std::string& path, const std::string& tag) {
    // Walks the chunk list from the start and returns the data of the first chunk whose tag
    // matches, without its header or padding byte.
    const std::vector<unsigned char> b = testutil::readBytes(path);
    // IFF numbers are big-endian: the bytes 00 00 01 02 give 258. The top byte is widened before
    // its shift because a value of 128 or more moved up by 24 bits would not fit an int. There is
    // no bounds check here; the loop condition below covers the reads.
    auto be32 = [&](size_t i) {
        return (static_cast<size_t>(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3];
    };
    // The first 12 bytes are the FORM tag, its size and the form type, so the chunks begin after
    // them. Requiring 16 bytes from pos covers the size at pos + 4 and also the SSND offset field
    // at pos + 8. A matching chunk with fewer than 16 bytes left in the file is therefore not
    // found.
    for (size_t pos = 12; pos + 16 <= b.size();) {
        const size_t size = be32(pos + 4);
        if (std::equal(tag.begin(), tag.end(), b.begin() + static_cast<long>(pos))) {
            // For a chunk at 100, BODY data starts at 108, right after tag and size. SSND has two
            // more 4-byte fields, so with an offset of 0 its samples start at 116, and a larger
            // offset moves them further on.
            const size_t start = tag == "SSND" ? pos + 16 + be32(pos + 8) : pos + 8;
            // The size field leaves out the 8 header bytes but includes the two extra SSND fields,
            // so the end is counted from pos + 8 for both kinds of chunk. A size reaching beyond
            // the file is cut to the file's end.
            const size_t end = std::min(b.size(), pos + 8 + size);
            return std::vector<unsigned char>(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
        }
        // IFF chunks start at even offsets, and the padding byte is not part of the size: a chunk
        // of 5 data bytes moves pos on by 8 + 5 + 1 = 14. Without the last term the walk would
        // lose its place after an odd chunk.
        pos += 8 + size + (size & 1);
    }
    // No chunk carries the tag.
    return {};
}

// Lists every regular file below corpusDir by its relative path, the form in which the tables name
// them.
std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(corpusDir))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), corpusDir).string());
    // Directory iteration has no defined order; sorting makes runs and their failure traces
    // comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Fetches the corpus once for all tests of the suite, then decides before each one whether it can
// run. The tests can rely on corpusDir naming an existing directory.
class Corpus : public ::testing::Test {
protected:
    // Asserts nothing itself: a failed fetch just leaves corpusDir empty, and SetUp turns that
    // into a skip or a failure for each test.
    static void SetUpTestSuite() {
        // Cached after the first run; CI machines reach Debian's mirrors.
        const testutil::CommandResult r =
            testutil::runCommand(std::string(QUORVANE_SOURCE_DIR) + "/scripts/fetch-corpus 2>/dev/null");
        // The trailing line ends have to go first, or the search for the last newline would find
        // the final one and give an empty path.
        std::string out = r.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // The path is the last line the script prints, so earlier output does no harm: "working"
        // followed by "/cache/corpus" gives "/cache/corpus". Output of a single line has no
        // newline left and is taken whole.
        const size_t nl = out.rfind('\n');
        if (r.status == 0) corpusDir = nl == std::string::npos ? out : out.substr(nl + 1);
    }

    // A fatal failure or a skip in here keeps googletest from running the test body.
    void SetUp() override {
        // The directory is checked too, since a successful script may still have printed something
        // that is not one.
        if (corpusDir.empty() || !std::filesystem::is_directory(corpusDir)) {
            // The variable only has to exist; its value is not looked at. On a CI machine a
            // missing corpus must fail, because a skip would let the whole comparison drop out
            // unnoticed.
            if (std::getenv("CI")) FAIL() << "scripts/fetch-corpus could not fetch the corpus";
            GTEST_SKIP() << "no corpus (scripts/fetch-corpus needs apt-get and the network)";
        }
    }
};

// The grey values the reference decoder gives, and how far ours may be from them: the
// colour to grey rounding of netpbm and of our reader may differ by one step.
std::string referenceCommand(const std::string& file, Ref ref, const std::string& out, int& tolerance) {
    // Builds a shell pipeline that leaves a binary PGM with maxval 255 in out, the one format
    // readPgm accepts. It also sets the tolerance, so the caller must build the command before
    // using that value.
    const std::string f = quote(file);
    // Stays 0 for plain JPEG, where djpeg works out the grey itself and the import must match it
    // exactly.
    tolerance = 0;
    switch (ref) {
        case PNM:
            // Other depths, such as the one-bit samples of a PBM, are brought to maxval 255 before
            // the conversion to grey.
            tolerance = 1;
            return "pamdepth 255 " + f + " | ppmtopgm > " + quote(out);
        case JPEG:
            return "djpeg -grayscale -pnm " + f + " > " + quote(out);
        case JPEG_CMYK:
            // djpeg makes neither grey nor RGB of CMYK; ImageMagick's RGB goes through
            // netpbm's luma.
            tolerance = 2;
            return "convert " + f + " ppm:- | ppmtopgm > " + quote(out);
        case PNG:
            tolerance = 1;
            // To 8 bits before the luma: pngtopnm honours sBIT and may write maxval 1.
            return "pngtopnm " + f + " | pamdepth 255 | ppmtopgm > " + quote(out);
    }
    // The shell command that does nothing but fail: a Ref outside the enumeration would show up as
    // a non-zero status in the test.
    return "false";
}

}  // namespace

// Runs each corpus file through importImage and lets the table decide what must happen. Mismatches
// reported with EXPECT let the loop go on to the next file; a failed ASSERT ends the whole test,
// because the steps after it depend on it.
TEST_F(Corpus, EveryFileThroughTheImageImport) {
    // Holds pointers into the constant table, which outlives the map.
    std::map<std::string, const ImageCase*> expected;
    for (const ImageCase& c : IMAGES) expected[c.path] = &c;
    testutil::TempDir dir;
    const std::vector<std::string> files = corpusFiles();
    // Refused files are listed nowhere, so a corpus that lost some of them would still pass the
    // other checks. This lower bound catches a partial fetch.
    EXPECT_GE(files.size(), 600u);
    int decoded = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = corpusDir + "/" + name;
        // Starts with a size other than 0 so that the 0 by 0 expected after a refusal must come
        // from the import itself.
        Img img(2, 2);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = img.importImage(path, 0, 0, 0, 0);
        // Applies to refused files too: a broken file must be turned down quickly, not just
        // correctly.
        EXPECT_LT(secondsSince(t0), SECONDS_PER_FILE);
        const auto it = expected.find(name);
        if (it == expected.end()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(img.getNx(), 0);
            EXPECT_EQ(img.getNy(), 0);
            continue;
        }
        decoded++;
        const ImageCase& c = *it->second;
        // Success and size are asserted because the pixel loop below reads the image at every
        // position of the listed size.
        ASSERT_TRUE(ok);
        ASSERT_EQ(img.getNx(), c.width);
        ASSERT_EQ(img.getNy(), c.height);

        int tolerance = 0;
        // The same file name serves every image; the shell's redirection empties it before each
        // new result is written.
        const std::string out = dir.path("ref.pgm");
        ASSERT_EQ(testutil::runCommand(referenceCommand(path, c.ref, out, tolerance) + " 2>/dev/null").status, 0);
        int w = 0, h = 0;
        std::vector<unsigned char> ref;
        // The size of the reference is asserted before its pixels are indexed with it.
        ASSERT_TRUE(readPgm(out, w, h, ref));
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        int worst = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Maps the image's float back to a byte: -1 gives 0, 0 gives 128, 0.5 gives 64 +
                // 128 = 192 and 127/128 gives 255. Rounding, rather than cutting off, absorbs
                // small float errors that would look like a difference of one step.
                const int ours = static_cast<int>(std::lround(img.get(x, y) * 128.0f)) + 128;
                // Only the largest difference is kept, so a bad file gives one message instead of
                // one for each pixel.
                worst = std::max(worst, std::abs(ours - ref[static_cast<size_t>(y) * w + x]));
            }
        EXPECT_LE(worst, tolerance);
    }
    // Catches table rows that no file matched. The count is compared with the map, in which two
    // rows with the same path would be one entry.
    EXPECT_EQ(decoded, static_cast<int>(expected.size())) << "files of the table missing from the corpus";
}

// The counterpart for importSound, with sox as the reference. It has the same shape as the image
// test, but the samples are compared as signed 16-bit values and a few files need their data taken
// out of the container first.
TEST_F(Corpus, EveryFileThroughTheSoundImport) {
    std::map<std::string, const SoundCase*> expected;
    for (const SoundCase& c : SOUNDS) expected[c.path] = &c;
    testutil::TempDir dir;
    int decoded = 0;
    for (const std::string& name : corpusFiles()) {
        SCOPED_TRACE(name);
        const std::string path = corpusDir + "/" + name;
        // Three frames to begin with, so that the 0 expected after a refusal is a visible change.
        Snd s(3);
        const auto t0 = std::chrono::steady_clock::now();
        // The outcome is compared with the channel sox selects by remix 1, so this call has to
        // deliver the first channel.
        const bool ok = s.importSound(path, 0, 0);
        EXPECT_LT(secondsSince(t0), SECONDS_PER_FILE);
        const auto it = expected.find(name);
        if (it == expected.end()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(s.getNx(), 0);
            continue;
        }
        decoded++;
        const SoundCase& c = *it->second;
        ASSERT_TRUE(ok);
        // Asserted because the loops below read samples up to this count.
        ASSERT_EQ(s.getNx(), c.frames);
        EXPECT_EQ(s.getSampleRate(), c.rate);

        // The first channel as 16-bit values, without dither. Deeper samples may round
        // where the library truncates, one step apart.
        std::string input = quote(path);
        // Headerless data tells sox nothing about itself, so the kind and the rate must stand
        // before the file name: "-t al -c 2 -r 11025" and then the quoted path.
        if (c.rawChunk) {
            const std::string raw = dir.path("samples.raw");
            testutil::writeBytes(raw, chunkData(path, c.rawChunk));
            input = std::string(c.rawKind) + " -r " + std::to_string(c.rate) + " " + quote(raw);
        }
        const std::string out = dir.path("ref.raw");
        ASSERT_EQ(testutil::runCommand("sox " + input + " -t raw -e signed -b 16 -L -D " + quote(out) +
                                       " remix 1 2>/dev/null").status, 0);
        const std::vector<unsigned char> raw = testutil::readBytes(out);
        // With decoded left at -1 the reference must cover all frames.
        const int decodedFrames = c.decoded >= 0 ? c.decoded : c.frames;
        // One channel at two bytes a sample: 3307 frames make 6614 bytes. Asserting it keeps the
        // loop below inside the buffer.
        ASSERT_EQ(raw.size(), static_cast<size_t>(decodedFrames) * 2);
        // The frames the header announces beyond the data must be exactly 0. For secosmic_lo.wav
        // these are 36000 to 36489; for a sound without a decoded value the loop does not run.
        for (int i = decodedFrames; i < c.frames; i++) ASSERT_EQ(s.get(i), 0.0f) << i;
        // Depth is told from the file name alone, so another file with 24 or 32 bits gets the
        // wider tolerance only if its name contains one of these words.
        const bool deep = name.find("pcm24") != std::string::npos || name.find("pcm32") != std::string::npos;
        int worst = 0;
        for (int i = 0; i < decodedFrames; i++) {
            // Joins the little-endian pair that -L asked for, then the cast restores the sign: the
            // bytes FE FF make 65534, which becomes -2.
            const int ref = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
            // The divisor is very close to 1/32768, so a sample of 0.5 comes back as 16384.
            const int ours = static_cast<int>(std::lround(s.get(i) / 3.0517578124e-05));
            worst = std::max(worst, std::abs(ours - ref));
        }
        EXPECT_LE(worst, deep ? 1 : 0);
    }
    // Shows table rows for which the corpus held no file.
    EXPECT_EQ(decoded, static_cast<int>(expected.size())) << "files of the table missing from the corpus";
}

// All of it, under the sanitizers too, in bounded memory.
TEST_F(Corpus, MemoryStaysBounded) {
    // Results are not checked here; what matters is that every file has passed through both
    // imports, including those that are refused.
    for (const std::string& name : corpusFiles()) {
        // Both objects live for one round only, so what they hold is released before the next file
        // and memory does not add up across the corpus.
        Img img;
        img.importImage(corpusDir + "/" + name, 0, 0, 0, 0);
        Snd s;
        s.importSound(corpusDir + "/" + name, 1, 0);
    }
    // The figure is the peak over the whole life of this process, so tests that ran earlier in it
    // count as well. The reference decoders are child processes and are not included.
    struct rusage ru;
    ASSERT_EQ(getrusage(RUSAGE_SELF, &ru), 0);
    // Linux reports the peak in kilobytes, hence the division; the limit is 1.5 gigabytes.
    EXPECT_LT(ru.ru_maxrss / 1024, 1536) << "peak resident megabytes";
}
