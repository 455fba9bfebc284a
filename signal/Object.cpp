#include "signal/Object.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "signal/InputFile.h"

namespace {

// Zeroed storage straight from the allocator: a large array then arrives on fresh pages
// that are already zero, instead of being written once by the allocator's page faults and
// once more by a fill. All-bits-zero is 0.0f.
float* zeroedFloats(size_t n) {
    void* p = std::calloc(n, sizeof(float));
    if (!p) throw std::bad_alloc();
    return static_cast<float*>(p);
}

}  // namespace

Object::Object() : data(zeroedFloats(1)), count(1), sampleRate(44100), type(OBJ_NONE) {}

Object::~Object() {
    std::free(data);
    data = nullptr;
}

void Object::allocate(int n) {
    // A negative count has no storage; the count stays non-negative so no accessor reaches
    // past what is held.
    if (n < 0) n = 0;
    count = n;
    std::free(data);
    data = nullptr;
    if (n != 0) data = zeroedFloats(static_cast<size_t>(n) + 4);
}

void Object::copyFrom(const Object& o) {
    allocate(o.count);
    if (o.count > 0)
        std::copy(o.data, o.data + o.count, data);
    type = o.type;
    copySampleRate(o);
}

void Object::writeTag(FILE* f, const char tag[4]) {
    fwrite(tag, 1, 4, f);
}

bool Object::readTag(FILE* f, const char tag[4]) {
    char got[4] = {0, 0, 0, 0};
    if (fread(got, 1, 4, f) != 4) return false;
    return std::equal(got, got + 4, tag);
}

void Object::writeInt(FILE* f, int v) {
    const unsigned u = static_cast<unsigned>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    fwrite(b, 1, 4, f);
}

bool Object::readInt(FILE* f, int& v) {
    unsigned char b[4];
    if (fread(b, 1, 4, f) != 4) return false;
    v = static_cast<int>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24));
    return true;
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

const int DUMP_MAGIC = 0x32493253;  // "S2I2"
// Magic, version, the class tag and the class's first size.
const long CLASS_HEADER_FIRST_SIZE_END = 16;

}  // namespace

bool Object::save(const std::string& path) const {
    File f(fopen(path.c_str(), "wb"));
    if (!f) return false;
    writeInt(f.get(), DUMP_MAGIC);
    writeInt(f.get(), 0);
    writeHeader(f.get());
    writeInt(f.get(), 4);
    writeInt(f.get(), count);
    if (count > 0 && data) fwrite(data, sizeof(float), static_cast<size_t>(count), f.get());
    return true;
}

bool Object::load(const std::string& path) {
    // A dump refused at its open, magic, version or class tag has changed nothing. One
    // refused after its sizes were read leaves them beside the old floats (a spectrum whose
    // nx grew would read past its array), so the object is emptied.
    const DumpRead r = readDump(path);
    if (r == DumpRead::SIZES_READ) makeEmpty();
    return r == DumpRead::LOADED;
}

Object::DumpRead Object::readDump(const std::string& path) {
    InputFile in;
    if (!in.open(path)) return DumpRead::UNCHANGED;
    FILE* f = in.get();
    int magic = 0;
    int version = -1;
    int floatSize = 0;
    int n = 0;
    if (!readInt(f, magic) || magic != DUMP_MAGIC) return DumpRead::UNCHANGED;
    if (!readInt(f, version) || version != 0) return DumpRead::UNCHANGED;
    if (!readHeader(f)) {
        // The class header is a 4-byte tag, then the sizes, each stored only once all four
        // of its bytes are read: a header refused before the end of its first size (offset
        // 16) has stored none.
        const long at = ftell(f);
        return at >= 0 && at < CLASS_HEADER_FIRST_SIZE_END ? DumpRead::UNCHANGED : DumpRead::SIZES_READ;
    }
    if (!readInt(f, floatSize) || floatSize != 4 || !readInt(f, n)) return DumpRead::SIZES_READ;
    // A smaller or negative count would let an accessor run past the array. A larger one is
    // allowed, and the floats the sizes need are taken: the rest would land in the spare
    // floats that the bilinear reads rely on being zero. The file must hold every float it
    // claims before anything is allocated.
    const long long need = expectedCount();
    const long long here = ftell(f);
    if (n < 0 || n < need || here < 0 || in.size() - here < static_cast<long long>(n) * 4) return DumpRead::SIZES_READ;
    allocate(0);
    allocate(static_cast<int>(need));
    const bool whole = need == 0 || fread(data, sizeof(float), static_cast<size_t>(need), f) == static_cast<size_t>(need);
    return whole ? DumpRead::LOADED : DumpRead::SIZES_READ;
}

void Object::makeEmpty() {
    // Sizes 0 with the floats such sizes imply: an empty spectrum still holds its bin 0.
    clearSizes();
    allocate(static_cast<int>(expectedCount()));
}
