#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "process/Parameters.h"
#include "signal/Object.h"

// Base of every effect, generator and mapping: its parameter list plus numbered input and
// output slots holding objects it does not own. A slot accepts an object only of the type
// code the process reports for it; one object as input 0 and output 0 runs in place.
//
// No virtual destructor: a process is destroyed as its own type.
class Process : public Parameters {
public:
    Process(const std::string& id, const std::string& title);

    std::string getId() const { return Parameters::getId(); }

    void setNumInputs(int32_t n);
    void setNumOutputs(int32_t n);
    int32_t getNumInputs() const { return static_cast<int32_t>(inputs.size()); }
    int32_t getNumOutputs() const { return static_cast<int32_t>(outputs.size()); }

    bool setInput(int32_t i, Object* o);
    bool setOutput(int32_t i, Object* o);
    bool isConnected() const;
    // process() when every slot holds an object, else false without calling it.
    bool run();

    virtual int32_t getInputType(int32_t i) = 0;
    virtual int32_t getOutputType(int32_t i) = 0;
    virtual bool process() = 0;

protected:
    ~Process() {}

    // Whether the process has at least inputsRead input slots and one output slot, and every
    // slot holds an object. process() checks it first, since it can be called without run().
    bool slotsFilled(int32_t inputsRead) const;

    std::vector<Object*> inputs;
    std::vector<Object*> outputs;
};
