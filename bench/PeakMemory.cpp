/*
 * Scans the Linux status file for its VmHWM line, returning 0 if the file or the line is absent.
 */
#include "bench/PeakMemory.h"

#include <cstdio>
#include <cstring>

long PeakMemory::kilobytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            std::sscanf(line + 6, "%ld", &kb);
            break;
        }
    std::fclose(f);
    return kb;
}
