#pragma once

// The process's peak resident set so far (VmHWM), in kB; 0 where the system does not say.
class PeakMemory {
public:
    static long kilobytes();
};
