#pragma once

#include <cstdio>
#include <string>

// Type codes carried by the containers and compared when a process slot is connected.
const int OBJ_NONE = 0;
const int OBJ_SND = 1;
const int OBJ_IMG = 2;
const int OBJ_SNDFREQ = 3;
const int OBJ_IMGFREQ = 4;

// Base of the four signal containers: an owned float array, the number of floats in use,
// a sample rate and a type code. Every array made by allocate(n) holds n + 4 floats, all
// zero; the four spare floats past the ones in use are never written, and the bilinear
// image read relies on them being present and zero.
//
// Containers are always created and destroyed as their own type, so there is no virtual
// destructor.
class Object {
public:
    Object();
    ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void allocate(int n);
    void copyFrom(const Object& o);
    void copySampleRate(const Object& from) { sampleRate = from.sampleRate; }

    int getType() const { return type; }
    int getSampleRate() const { return sampleRate; }
    void setSampleRate(int rate) { sampleRate = rate; }
    int getCount() const { return count; }

    // Dump file: magic, version, class header, float size, count, floats in use. A load
    // refused before the sizes of the class header leaves the object as it was; one refused
    // after them leaves it empty.
    bool save(const std::string& path) const;
    bool load(const std::string& path);

    virtual void writeHeader(FILE* f) const = 0;
    virtual bool readHeader(FILE* f) = 0;

protected:
    // The count of floats a container of its current sizes must hold; a dump whose count is
    // smaller is refused, so no accessor can reach past the stored floats.
    virtual long long expectedCount() const = 0;
    // Sets the container's sizes to 0, for an object a failed load leaves empty.
    virtual void clearSizes() = 0;
    // Sizes 0 and the floats such sizes imply: what a load that fails after reading sizes
    // leaves, and what the path constructors make of any failed load, since they start from
    // the base's single float, which not every class's sizes 0 fit.
    void makeEmpty();

    // Helpers for the class headers: a 4-byte tag, then 32-bit little-endian sizes.
    static void writeTag(FILE* f, const char tag[4]);
    static bool readTag(FILE* f, const char tag[4]);
    static void writeInt(FILE* f, int v);
    static bool readInt(FILE* f, int& v);

    float* data;
    int count;
    int sampleRate;
    int type;

private:
    // How far reading a dump got.
    enum class DumpRead { LOADED, UNCHANGED, SIZES_READ };
    // Reads a dump into this object. A refusal before the sizes of the class header leaves it
    // unchanged; after them, its sizes may no longer fit its floats.
    DumpRead readDump(const std::string& path);
};
