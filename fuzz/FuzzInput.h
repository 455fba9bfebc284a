#pragma once

// The readers under test take a path, so each fuzz input is written to one scratch file,
// kept for the whole run in a memory-backed directory when there is one.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fuzzinput {

inline const std::string& scratchPath() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string tmpl = std::string(dir) + "/quorvane-fuzz-XXXXXX";
        const int fd = mkstemp(&tmpl[0]);
        if (fd < 0) std::abort();
        close(fd);
        return tmpl;
    }();
    return path;
}

// Removes the scratch file when the fuzzer exits.
struct ScratchRemover {
    ~ScratchRemover() { unlink(scratchPath().c_str()); }
};

inline const std::string& write(const uint8_t* data, size_t size) {
    static ScratchRemover remover;
    const std::string& path = scratchPath();
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

inline bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
    if (size < n) return false;
    for (size_t i = 0; i < n; i++)
        if (data[i] != static_cast<uint8_t>(magic[i])) return false;
    return true;
}

}  // namespace fuzzinput
