#pragma once

#include <memory>
#include <string>
#include <vector>

class Process;

// Makes the process a flow would make for a menu entry, by the entry's text, and sets its
// parameters from KEY=VALUE strings the way the parameter dialog does: the record is written,
// then the process is told which key changed.
class ProcessFactory {
public:
    // "snd" (sound effects), "img" (image effects), "snd2img" or "img2snd" (mappings,
    // made with the mode of that direction).
    static std::shared_ptr<Process> make(const std::string& family, const std::string& name);
    // False, with a message on standard error, for an unknown key or a malformed value.
    static bool setParameters(Process& p, const std::vector<std::string>& assignments);
    // The menu entries this build can make for a family.
    static std::vector<std::string> names(const std::string& family);
};
