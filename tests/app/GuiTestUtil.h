#pragma once

// Test processes and helpers for driving the parameter dialog with the real toolkit.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/wx.h>

#include "app/ParDialog.h"
#include "app/ParametersDialog.h"
#include "process/Process.h"
#include "signal/Object.h"

// Sizes print as WxH in the tests' messages.
inline void PrintTo(const wxSize& size, std::ostream* os) { *os << size.x << "x" << size.y; }

namespace guitest {

// A process whose records a test declares; it logs every parameterChanged call. With a
// selector key set, that record's value "Tall" shows the records with a key starting
// with "T" and hides them otherwise; the selector's key answers true.
class RecordingProcess : public Process {
public:
    explicit RecordingProcess(const std::string& title = "Recording")
        : Process("TEST_RECORDING", title) {
        setNumInputs(1);
        setNumOutputs(1);
    }
    int32_t getInputType(int32_t i) override { return i == 0 ? OBJ_SND : OBJ_NONE; }
    int32_t getOutputType(int32_t i) override { return i == 0 ? OBJ_SND : OBJ_NONE; }
    bool process() override { return true; }

    bool parameterChanged(const std::string& key) override {
        calls.push_back(key);
        if (selector.empty()) return false;
        const bool tall = getString(selector) == "Tall";
        for (const Par& p : pars)
            if (p.key.size() > 1 && p.key[0] == 'T') setEnabled(p.key, tall);
        return key == selector;
    }

    std::string selector;
    std::vector<std::string> calls;
};

// Delivers every queued event, as the dialog's modal loop would between two user actions.
// Delivers what is queued, then waits until the queue has stayed empty for a few short
// rounds: replies of the X server (a resize, a show) arrive after the call that asked.
inline void pump() {
    int quiet = 0;
    for (int i = 0; i < 300 && quiet < 4; i++) {
        wxTheApp->Yield(true);
        if (wxTheApp->HasPendingEvents()) {
            quiet = 0;
        } else {
            quiet++;
            wxMilliSleep(10);
        }
    }
    wxTheApp->Yield(true);
}

inline std::vector<ParDialog*> panelsOf(const ParametersDialog& dialog) {
    std::vector<ParDialog*> out;
    for (auto node = dialog.getPanels().GetFirst(); node; node = node->GetNext())
        out.push_back(node->GetData());
    return out;
}

inline ParDialog* panelFor(const ParametersDialog& dialog, const std::string& key) {
    for (ParDialog* p : panelsOf(dialog))
        if (p->getRecord()->key == key) return p;
    return nullptr;
}

template <class Control>
Control* control(ParDialog* panel, int id) {
    return panel ? dynamic_cast<Control*>(panel->FindWindow(id)) : nullptr;
}

// Sends a control's command event the way the toolkit does after a user action: to the
// control's own handler, from which it climbs to the panel.
inline void fire(wxControl* ctrl, wxEventType type, int intValue = 0) {
    wxCommandEvent event(type, ctrl->GetId());
    event.SetEventObject(ctrl);
    event.SetInt(intValue);
    if (auto* c = dynamic_cast<wxChoice*>(ctrl)) event.SetString(c->GetStringSelection());
    ctrl->GetEventHandler()->ProcessEvent(event);
}

// Enter in a value box after typing s.
inline void enterText(ParDialog* panel, const std::string& s) {
    wxTextCtrl* text = control<wxTextCtrl>(panel, ID_PAR_TEXT);
    ASSERT_NE(text, nullptr);
    text->ChangeValue(wxString::FromUTF8(s.c_str()));
    fire(text, wxEVT_TEXT_ENTER);
}

inline void moveSlider(ParDialog* panel, int position) {
    wxSlider* slider = control<wxSlider>(panel, ID_PAR_SLIDER);
    ASSERT_NE(slider, nullptr);
    slider->SetValue(position);
    fire(slider, wxEVT_SLIDER, position);
}

inline void pickChoice(ParDialog* panel, int index) {
    wxChoice* choice = control<wxChoice>(panel, ID_PAR_CHOICE);
    ASSERT_NE(choice, nullptr);
    choice->SetSelection(index);
    fire(choice, wxEVT_CHOICE, index);
}

inline void pickPreset(ParDialog* panel, int index) {
    wxComboBox* combo = control<wxComboBox>(panel, ID_PAR_COMBO);
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(index);
    fire(combo, wxEVT_COMBOBOX, index);
}

inline std::string valueText(ParDialog* panel) {
    wxTextCtrl* text = control<wxTextCtrl>(panel, ID_PAR_TEXT);
    return text ? std::string(text->GetValue().utf8_str()) : std::string("<no value box>");
}

inline int sliderValue(ParDialog* panel) {
    wxSlider* slider = control<wxSlider>(panel, ID_PAR_SLIDER);
    return slider ? slider->GetValue() : -1;
}

}  // namespace guitest
