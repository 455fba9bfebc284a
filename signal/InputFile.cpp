#include "signal/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* notRegular(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
}

}  // namespace

bool InputFile::open(const std::string& path) {
    close();
    reason.clear();
    // The type is checked before the open: opening a device can act on it (a tape rewinds, a
    // watchdog arms) and opening a FIFO releases a writer waiting for a reader.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = notRegular(st);
        return false;
    }
    // The path may name something else by the time it is opened: non-blocking and without
    // taking a terminal, so that whatever it names then cannot make the open wait, and its
    // type is checked again on the descriptor itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = notRegular(st);
        ::close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file = fdopen(fd, "rb");
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    length = static_cast<long long>(st.st_size);
    return true;
}

void InputFile::close() {
    if (file) {
        fclose(file);
        file = nullptr;
    }
    length = 0;
}
