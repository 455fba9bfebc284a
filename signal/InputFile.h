#pragma once

#include <cstdio>
#include <string>

// A file opened for reading only when it is a regular file. A FIFO, a device or a directory
// is refused at once, without being opened: opening one can have effects of its own (a
// writer waiting on a FIFO is released, a device acts), and no reader can hang on it.
class InputFile {
public:
    InputFile() {}
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False, with the reason in error(), when the path cannot be opened or is no regular file.
    bool open(const std::string& path);
    void close();

    FILE* get() const { return file; }
    // The file's length when it was opened.
    long long size() const { return length; }
    const std::string& error() const { return reason; }

private:
    FILE* file = nullptr;
    long long length = 0;
    std::string reason;
};
