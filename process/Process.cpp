/*
 * Manages the object slots of a process and guards its start. Slot counts must be set before
 * connecting, since setting them empties the slots. run then calls process only if no slot is
 * null.
 */
#include "process/Process.h"

Process::Process(const std::string& id, const std::string& title) : Parameters(id, title) {}

void Process::setNumInputs(int32_t n) {
    inputs.assign(static_cast<size_t>(n < 0 ? 0 : n), nullptr);
}

void Process::setNumOutputs(int32_t n) {
    outputs.assign(static_cast<size_t>(n < 0 ? 0 : n), nullptr);
}

bool Process::setInput(int32_t i, Object* o) {
    // A refused object, null included, leaves the slot as it was.
    if (i < 0 || i >= getNumInputs() || !o || o->getType() != getInputType(i)) return false;
    inputs[static_cast<size_t>(i)] = o;
    return true;
}

bool Process::setOutput(int32_t i, Object* o) {
    if (i < 0 || i >= getNumOutputs() || !o || o->getType() != getOutputType(i)) return false;
    outputs[static_cast<size_t>(i)] = o;
    return true;
}

bool Process::isConnected() const {
    for (Object* o : inputs)
        if (!o) return false;
    for (Object* o : outputs)
        if (!o) return false;
    return true;
}

bool Process::run() {
    return isConnected() ? process() : false;
}

bool Process::slotsFilled(int32_t inputsRead) const {
    // The counts are tested separately because isConnected is true for empty slot lists.
    return getNumInputs() >= inputsRead && !outputs.empty() && isConnected();
}
