#include "signal/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool InputFile::open(const std::string& path) {
    close();
    reason.clear();
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer;
    // the type is then checked on the descriptor itself, not on a path that could change.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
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
