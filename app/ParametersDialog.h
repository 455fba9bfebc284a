#pragma once

#include <string>

#include <wx/wx.h>

#include "app/ParDialogList.h"

class Process;
struct Par;

// The modal dialog that edits the parameters of one process: one panel per record, in
// columns opened by the separators, and a "Close" button. After every change a panel
// reports, it asks the process whether the set of shown records changed and, if so, shows
// or hides the panels and fits its height again. It never reads or writes a value itself.
class ParametersDialog : public wxDialog {
public:
    explicit ParametersDialog(Process* target);
    ~ParametersDialog() override;

    const ParDialogList& getPanels() const { return panels; }

private:
    void buildColumns(wxBoxSizer* dialogSizer);
    void addPanel(wxStaticBoxSizer* column, Par* record);
    void onParameterChanged(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void refresh(const std::string& key, bool force);

    ParDialogList panels;
    Process* target;

    wxDECLARE_EVENT_TABLE();
};
