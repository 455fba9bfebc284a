#pragma once

#include <wx/wx.h>

struct Par;
class ParametersDialog;

// The notification a panel queues on its dialog after it was built and after every edit
// it handled: a wxCommandEvent with id ID_PARAMETER_CHANGED whose client data is the
// edited Par. It is only ever queued, never processed inside the control's own handler.
extern const wxEventType EVT_PARAMETER_CHANGED;
const int ID_PARAMETER_CHANGED = 1;

// Control ids, the same in every panel: a control's events reach its own panel first.
const int ID_PAR_SLIDER = 2;
const int ID_PAR_TEXT = 3;
const int ID_PAR_CHOICE = 4;
const int ID_PAR_COMBO = 5;
const int ID_PAR_CHECK = 6;

// The refresh source that a dialog-driven refresh passes; it queues no notification, so
// that a refresh never starts another one. 0 is "just built", 2..6 the control ids.
const int PAR_REFRESH_FROM_DIALOG = 1;

// The editor of one parameter record: a value box and a slider for numbers, a preset
// drop-down, a choice list or a check box. Every handled edit is written into the record
// at once.
class ParDialog : public wxPanel {
public:
    ParDialog(ParametersDialog* owner, Par* record);

    // Shows or hides the panel by the record's enabled flag and rewrites its value box and
    // slider from the record, without queuing a notification.
    void Update() override;

    Par* getRecord() const { return record; }

private:
    void createControls();
    void refreshControls(int source);

    void onSlider(wxCommandEvent& event);
    void onTextEnter(wxCommandEvent& event);
    void onChoice(wxCommandEvent& event);
    void onComboSelected(wxCommandEvent& event);
    void onCheckBox(wxCommandEvent& event);

    Par* record;
    ParametersDialog* owner;
    wxSlider* slider;
    wxTextCtrl* text;
    wxChoice* choice;
    wxComboBox* combo;
    wxCheckBox* check;
    // Set while refreshControls writes the value box, so that write is never taken as an
    // entry of the user's.
    bool updating;

    wxDECLARE_EVENT_TABLE();
};
