/*
 * Checks that open turns down a FIFO, a directory, a device, a missing path and an empty one, each
 * time leaving a null stream and an error text, and that a plain file opens with its size and its
 * bytes readable.
 */
#include "signal/InputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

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
