/*
 * Lays out one process's parameter records as columns of panels and keeps the visible set up to
 * date. The constructor builds the columns and forces a first refresh. From then on the panels
 * write to the records themselves, and their queued notifications reach onParameterChanged, which
 * passes the record's key to refresh. The process answers whether anything must be shown or
 * hidden, and only then are the panels updated and the window fitted again.
 */
#include "app/ParametersDialog.h"

#include "app/ParDialog.h"
#include "process/Process.h"

wxBEGIN_EVENT_TABLE(ParametersDialog, wxDialog)
    EVT_COMMAND(ID_PARAMETER_CHANGED, EVT_PARAMETER_CHANGED, ParametersDialog::onParameterChanged)
wxEND_EVENT_TABLE()

ParametersDialog::ParametersDialog(Process* target_)
    : wxDialog(nullptr, -1, "Parameters", wxDefaultPosition, wxDefaultSize, wxRESIZE_BORDER),
      panels(),
      target(target_) {
    SetTitle(wxString::FromUTF8(target->getTitle().c_str()));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    buildColumns(sizer);
    // wxDialog itself ends the modal loop for wxID_OK, so the button needs no handler.
    wxButton* close = new wxButton(this, wxID_OK, "Close", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator);
    sizer->Add(close, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    // Forced, so that the records' enabled flags are applied even if the process reports no
    // change. It must follow SetSizer, since the height is fitted only when a sizer is set.
    refresh("", true);
}

ParametersDialog::~ParametersDialog() {}

void ParametersDialog::buildColumns(wxBoxSizer* dialogSizer) {
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    dialogSizer->Add(row, 1, wxEXPAND);
    wxStaticBoxSizer* column = nullptr;
    // Taken by reference because each panel keeps the record's address: the records must not move
    // while the dialog exists.
    for (Par& record : target->pars) {
        const bool separator = record.getKind() == PAR_SEPARATOR;
        // Records ahead of the first separator get a column without a title. The order a,
        // separator, b, c gives two columns: a alone, then b and c.
        if (separator || !column) {
            const wxString title =
                separator ? wxString::FromUTF8(record.getLabel().c_str()) : wxString();
            column = new wxStaticBoxSizer(wxVERTICAL, this, title);
            row->Add(column, 1, wxEXPAND);
            column->AddSpacer(10);
        }
        if (!separator) addPanel(column, &record);
    }
}

void ParametersDialog::addPanel(wxStaticBoxSizer* column, Par* record) {
    // The panel is a child of the dialog; the static box is its sibling, which the
    // toolkit accepts for a static-box sizer.
    ParDialog* panel = new ParDialog(this, record);
    column->Add(panel, 1, wxEXPAND);
    panels.Append(panel);
}

void ParametersDialog::onParameterChanged(wxCommandEvent& event) {
    const Par* record = static_cast<const Par*>(event.GetClientData());
    refresh(record ? record->getKey() : std::string(), false);
}

// The process is asked before force is looked at, so it hears of the key in a forced refresh too.
void ParametersDialog::refresh(const std::string& key, bool force) {
    const bool changed = target->parameterChanged(key);
    if (!changed && !force) return;
    for (ParDialogList::compatibility_iterator node = panels.GetFirst(); node;
         node = node->GetNext())
        node->GetData()->Update();
    if (GetSizer()) {
        // The width the user gave the dialog stays; the height follows the shown panels.
        const int width = GetSize().GetWidth();
        // SetSizeHints shrinks or grows the window to its minimum in both directions, so the width
        // is read before and put back after.
        GetSizer()->SetSizeHints(this);
        SetSize(width, -1);
    }
    Layout();
}
