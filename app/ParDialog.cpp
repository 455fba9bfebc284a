/*
 * Edits one parameter record through the controls its kind calls for. createControls fills in the
 * control pointers that fit the kind and leaves the others null, and the handlers and
 * refreshControls test those pointers before use. An edit runs from a control's event to its
 * handler, then into the record, and then to refreshControls, which brings the sibling control in
 * line and queues a notification for the dialog. The dialog may answer with Update, which comes
 * back through refreshControls without queuing another one.
 */
#include "app/ParDialog.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <wx/tokenzr.h>

#include "app/ParametersDialog.h"
#include "process/Par.h"

// Drawn from the toolkit's counter, so the number cannot collide with another event type.
const wxEventType EVT_PARAMETER_CHANGED = wxNewEventType();

wxBEGIN_EVENT_TABLE(ParDialog, wxPanel)
    EVT_SLIDER(ID_PAR_SLIDER, ParDialog::onSlider)
    EVT_TEXT_ENTER(ID_PAR_TEXT, ParDialog::onTextEnter)
    EVT_CHOICE(ID_PAR_CHOICE, ParDialog::onChoice)
    EVT_COMBOBOX(ID_PAR_COMBO, ParDialog::onComboSelected)
    EVT_CHECKBOX(ID_PAR_CHECK, ParDialog::onCheckBox)
wxEND_EVENT_TABLE()

namespace {

// The pieces of a "|"-joined list; empty pieces between two bars count, trailing bars
// do not.
wxArrayString splitList(const std::string& joined) {
    // The text "a||b|" gives three items: "a", an empty one and "b".
    wxArrayString items;
    wxStringTokenizer tok(wxString::FromUTF8(joined.c_str()), "|");
    while (tok.HasMoreTokens()) items.Add(tok.GetNextToken());
    return items;
}

// A long on this platform is wider than the record's int32 value: saturate instead of
// letting the conversion wrap, so the record clamps a huge entry to its bound.
int32_t saturateToInt32(long v) {
    // On a 64-bit long, an entry of 3000000000 comes back as 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// strtod accepts "nan", which no bound can clamp; such an entry is rejected like any other
// text that is not a number.
bool parseReal(const wxString& s, float& out) {
    double d;
    if (!s.ToDouble(&d) || std::isnan(d)) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

// Passing the dialog as parent window hands it the ownership of this panel. The control pointers
// must be null before createControls runs, because the refresh at its end uses them to tell which
// controls exist.
ParDialog::ParDialog(ParametersDialog* owner_, Par* record_)
    : wxPanel(owner_, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      record(record_),
      owner(owner_),
      slider(nullptr),
      text(nullptr),
      choice(nullptr),
      combo(nullptr),
      check(nullptr),
      updating(false) {
    createControls();
}

// Builds the controls for the record's kind, then loads the values and queues the panel's first
// notification. A new kind needs a case here and, if it can be edited, a handler that writes it
// back.
void ParDialog::createControls() {
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    const wxString label = wxString::FromUTF8(record->getLabel().c_str());

    // wxALIGN_CENTER_VERTICAL has no effect on an expanded item of a vertical sizer, and
    // the toolkit asserts on that combination, so the labels are only expanded.
    switch (record->getKind()) {
    case PAR_SEPARATOR:
        sizer->Add(new wxStaticText(this, -1, label, wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND);
        break;
    case PAR_INT:
    case PAR_REAL: {
        // Two nested sizers put the label and value box on one line, with the slider below them
        // across the full width.
        wxBoxSizer* v = new wxBoxSizer(wxVERTICAL);
        sizer->Add(v, 5, wxEXPAND | wxFIXED_MINSIZE);
        wxBoxSizer* h = new wxBoxSizer(wxHORIZONTAL);
        v->Add(h, 0, wxEXPAND | wxFIXED_MINSIZE);
        h->Add(new wxStaticText(this, -1, label, wxDefaultPosition, wxDefaultSize, 0), 2,
               wxEXPAND);
        // Without wxTE_PROCESS_ENTER the box would send no Enter event, and onTextEnter would not
        // run.
        text = new wxTextCtrl(this, ID_PAR_TEXT, wxEmptyString, wxDefaultPosition,
                              wxSize(60, -1), wxTE_PROCESS_ENTER | wxTE_RIGHT,
                              wxDefaultValidator);
        h->Add(text, 0, 0);
        h->AddStretchSpacer(1);
        // The slider works in whole steps from 0 to 1000 whatever the record's own range is;
        // getPosition and setPosition translate between the two. The starting 0 is replaced by the
        // refresh at the end.
        slider = new wxSlider(this, ID_PAR_SLIDER, 0, 0, 1000, wxDefaultPosition,
                              wxSize(-1, 20), wxSL_HORIZONTAL, wxDefaultValidator);
        v->Add(slider, 1, wxEXPAND | wxFIXED_MINSIZE);
        break;
    }
    case PAR_INT_PRESETS:
    case PAR_REAL_PRESETS: {
        const wxArrayString items = splitList(record->presets);
        // The stored value as stored: the getters' clamping is not applied here.
        wxString initial;
        // This text is set once: refreshControls does not rewrite the drop-down.
        if (record->kind == PAR_INT_PRESETS)
            initial.Printf("%d", record->intValue);
        else
            initial.Printf("%g", static_cast<double>(record->realValue));
        sizer->Add(new wxStaticText(this, -1, label, wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND);
        combo = new wxComboBox(this, ID_PAR_COMBO, initial, wxDefaultPosition, wxDefaultSize,
                               items, 0, wxDefaultValidator);
        sizer->Add(combo, 0, wxFIXED_MINSIZE);
        break;
    }
    case PAR_CHOICE: {
        const wxArrayString items = splitList(record->options);
        const wxString current = wxString::FromUTF8(record->stringValue.c_str());
        // If no option equals the stored string, the first one is shown while the record keeps its
        // string until the user picks. If several are equal, the last one wins.
        int selected = 0;
        for (size_t i = 0; i < items.GetCount(); i++)
            if (items[i] == current) selected = static_cast<int>(i);
        sizer->Add(new wxStaticText(this, -1, label, wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND);
        choice = new wxChoice(this, ID_PAR_CHOICE, wxDefaultPosition, wxDefaultSize, items, 0,
                              wxDefaultValidator);
        sizer->Add(choice, 0, wxEXPAND);
        choice->SetSelection(selected);
        break;
    }
    case PAR_BOOL:
        check = new wxCheckBox(this, ID_PAR_CHECK, label, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator);
        sizer->Add(check, 0, wxFIXED_MINSIZE);
        check->SetValue(record->getBool());
        break;
    default:
        break;
    }
    sizer->AddStretchSpacer(1);
    // Source 0 matches no control id, so the value box and slider are both filled, and it differs
    // from PAR_REFRESH_FROM_DIALOG, so a notification is queued as well.
    refreshControls(0);
}

// Copies the record into the value box and slider, except into the control named by source. That
// one holds what the user has just entered, and rewriting it would disturb the typing or dragging.
void ParDialog::refreshControls(int source) {
    if (text && source != ID_PAR_TEXT) {
        // The box exists only for PAR_INT and PAR_REAL, so whatever is not an int here is a real.
        // Four decimals are shown: 0.123456 appears as 0.1235, while the record keeps its value.
        wxString s;
        if (record->kind == PAR_INT)
            s.Printf("%d", record->intValue);
        else
            s.Printf("%.4f", static_cast<double>(record->realValue));
        updating = true;
        text->SetValue(s);
        updating = false;
    }
    if (slider && source != ID_PAR_SLIDER) {
        const float lo = static_cast<float>(slider->GetMin());
        const float hi = static_cast<float>(slider->GetMax());
        const float p = record->getPosition();
        // A position of 0.25 becomes 0.25 * 1000 + 0 = 250. The cast drops the fraction, so 999.6
        // becomes 999.
        const float v = p * (hi - lo) + lo;
        slider->SetValue(static_cast<int>(v));
    }
    if (source != PAR_REFRESH_FROM_DIALOG) {
        wxCommandEvent event(EVT_PARAMETER_CHANGED, ID_PARAMETER_CHANGED);
        // The event carries the record's address and not its contents, so the record must outlive
        // the queued event.
        event.SetClientData(record);
        // The owner keeps a copy; its event loop hands it over after this handler returns.
        static_cast<wxEvtHandler*>(owner)->AddPendingEvent(event);
    }
}

// This overrides wxWindow::Update, the toolkit's call for an immediate repaint, so such a call on
// a panel also lands here.
void ParDialog::Update() {
    Show(record->enabled);
    refreshControls(PAR_REFRESH_FROM_DIALOG);
}

// Turns the slider step into a fraction of its range: step 250 gives (250 - 0) / 1000 = 0.25. The
// operands are floats because an integer division would give 0 for every step below the maximum.
// The refresh then prints in the value box what the record made of that position.
void ParDialog::onSlider(wxCommandEvent&) {
    if (!slider) return;
    const int v = slider->GetValue();
    const float lo = static_cast<float>(slider->GetMin());
    const float hi = static_cast<float>(slider->GetMax());
    const float pos = (static_cast<float>(v) - lo) / (hi - lo);
    record->setPosition(pos);
    refreshControls(ID_PAR_SLIDER);
}

// Takes the entry when Enter is pressed. The text must be a number as a whole: for an int record
// "12" is stored, while "12abc" leaves the record as it was.
void ParDialog::onTextEnter(wxCommandEvent&) {
    if (!text || updating) return;
    const wxString s = text->GetValue();
    if (record->kind == PAR_INT) {
        long l;
        if (s.ToLong(&l, 10)) record->setInt(saturateToInt32(l));
    } else if (record->kind == PAR_REAL) {
        float f;
        if (parseReal(s, f)) record->setReal(f);
    }
    // Also for a rejected text: the box keeps what was typed, the slider shows the record.
    refreshControls(ID_PAR_TEXT);
}

// Stores the option's text and not its index, in UTF-8 like the strings createControls compares
// with, so the record does not depend on the order of the options.
void ParDialog::onChoice(wxCommandEvent&) {
    if (!choice) return;
    record->setString(std::string(choice->GetStringSelection().utf8_str()));
    refreshControls(ID_PAR_CHOICE);
}

// A text that is not a number ends the handler at once, without a notification. There is no slider
// in a preset panel that would have to be brought back in line.
void ParDialog::onComboSelected(wxCommandEvent&) {
    if (!combo) return;
    const wxString s = combo->GetValue();
    if (record->kind == PAR_INT_PRESETS) {
        long l;
        if (!s.ToLong(&l, 10)) return;
        record->setInt(saturateToInt32(l));
    } else if (record->kind == PAR_REAL_PRESETS) {
        float f;
        if (!parseReal(s, f)) return;
        record->setReal(f);
    }
    refreshControls(ID_PAR_COMBO);
}

// This panel has neither value box nor slider, so the refresh does nothing but queue the
// notification.
void ParDialog::onCheckBox(wxCommandEvent&) {
    if (!check) return;
    record->setBool(check->IsChecked());
    refreshControls(ID_PAR_CHECK);
}
