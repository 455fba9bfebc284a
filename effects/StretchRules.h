#pragma once

// The shown-when rule the spectrum stretch and the pixel stretch share: each type shows the
// records it reads, "TYPE" always.

#include "process/Parameters.h"

namespace stretch {

inline bool parameterChanged(Parameters& p, const std::string& key) {
    const std::string t = p.getString("TYPE");
    p.setEnabled("TYPE", true);
    p.setEnabled("STRETCHX", t == "Stretch");
    p.setEnabled("STRETCHY", t == "Stretch");
    p.setEnabled("MOVEX", t == "Move");
    p.setEnabled("MOVEY", t == "Move");
    p.setEnabled("ANGLE", t == "Rotate");
    p.setEnabled("SLANTX", t == "Slant");
    p.setEnabled("SLANTY", t == "Slant");
    p.setEnabled("AMOUNT", t == "Wobble");
    p.setEnabled("WOBBLEX", t == "Wobble");
    p.setEnabled("WOBBLEY", t == "Wobble");
    p.setEnabled("PHASE", t == "Wobble");
    return key == "TYPE";
}

}  // namespace stretch
