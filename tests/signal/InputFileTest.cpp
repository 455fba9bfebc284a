#include "signal/InputFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "TestUtil.h"

// Opening must never wait: a FIFO with no writer would block a plain open for ever.
TEST(InputFile, RefusesWhatIsNoRegularFileAtOnce) {
    testutil::TempDir tmp;
    const std::string dir = tmp.root();
    const std::string fifo = dir + "/f.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir, std::string("/dev/zero"), dir + "/missing", std::string()}) {
        InputFile f;
        EXPECT_FALSE(f.open(path)) << path;
        EXPECT_EQ(f.get(), nullptr) << path;
        EXPECT_FALSE(f.error().empty()) << path;
    }
    unlink(fifo.c_str());

    const std::string plain = dir + "/plain.bin";
    FILE* w = fopen(plain.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    fputs("abc", w);
    fclose(w);
    InputFile f;
    ASSERT_TRUE(f.open(plain));
    EXPECT_EQ(f.size(), 3);
    // Zeroed and one byte longer than the read, so that what fread delivers is already a
    // terminated string for EXPECT_STREQ.
    char buf[4] = {0};
    EXPECT_EQ(fread(buf, 1, 3, f.get()), 3u);
    EXPECT_STREQ(buf, "abc");
}

namespace {

// The system call a process is sleeping in, -1 when it cannot be told.
long syscallOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long n = -1;
    return in >> n ? n : -1;
}

bool readable(int fd, int ms) {
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

}  // namespace

// What is no regular file is refused by its type before any open: opening a device can act
// on it, and opening a FIFO, even without blocking, releases a writer waiting in its own
// open. Such a writer is still waiting after the refusal, and an open of ours releases it.
TEST(InputFile, WhatIsNoRegularFileIsNeverOpened) {
    testutil::TempDir tmp;
    const std::string fifo = tmp.path("waiting.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int released[2];
    ASSERT_EQ(pipe(released), 0);
    fflush(nullptr);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(released[0]);
        alarm(30);
        const int fd = open(fifo.c_str(), O_WRONLY);  // waits for a reader
        const char c = fd >= 0 ? 'o' : 'e';
        _exit(write(released[1], &c, 1) == 1 ? 0 : 1);
    }
    close(released[1]);
    // Only once the writer waits inside its open can an open of ours be seen.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (syscallOf(writer) != SYS_openat && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(syscallOf(writer), SYS_openat);

    InputFile f;
    EXPECT_FALSE(f.open(fifo));
    EXPECT_EQ(f.error(), "is not a regular file");
    EXPECT_FALSE(readable(released[0], 300)) << "the FIFO was opened";

    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(readable(released[0], 10000)) << "an open does not release the writer";
    char c = 0;
    EXPECT_EQ(read(released[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    close(reader);
    close(released[0]);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
