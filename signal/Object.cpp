#include "signal/Object.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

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
    File f(fopen(path.c_str(), "rb"));
    if (!f) return false;
    int magic = 0;
    int version = -1;
    int floatSize = 0;
    int n = 0;
    if (!readInt(f.get(), magic) || magic != DUMP_MAGIC) return false;
    if (!readInt(f.get(), version) || version != 0) return false;
    if (!readHeader(f.get())) {
        // A partly read header may have changed the sizes; keep the object consistent.
        makeEmpty();
        return false;
    }
    // From here on every refusal leaves an empty object, so no accessor can reach past
    // what is stored.
    const bool ok = readInt(f.get(), floatSize) && floatSize == 4 && readInt(f.get(), n) &&
                    n >= 0 && static_cast<long long>(n) == expectedCount() && fitsInFile(f.get(), n);
    if (!ok) {
        makeEmpty();
        return false;
    }
    allocate(0);
    allocate(n);
    if (n > 0 && fread(data, sizeof(float), static_cast<size_t>(n), f.get()) != static_cast<size_t>(n)) {
        makeEmpty();
        return false;
    }
    return true;
}

void Object::makeEmpty() {
    // Sizes 0 with the floats such sizes imply: an empty spectrum still holds its bin 0.
    clearSizes();
    allocate(static_cast<int>(expectedCount()));
}

bool Object::fitsInFile(FILE* f, int n) {
    const long here = ftell(f);
    if (here < 0 || fseek(f, 0, SEEK_END) != 0) return false;
    const long end = ftell(f);
    if (end < 0 || fseek(f, here, SEEK_SET) != 0) return false;
    return static_cast<long long>(end - here) >= static_cast<long long>(n) * 4;
}
