#include "app/ParametersDialog.h"

#include "app/ParDialog.h"
#include "process/Process.h"

wxBEGIN_EVENT_TABLE(ParametersDialog, wxDialog)
    EVT_COMMAND(ID_PARAMETER_CHANGED, EVT_PARAMETER_CHANGED, ParametersDialog::onParameterChanged)
    EVT_SIZE(ParametersDialog::onSize)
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

void ParametersDialog::onSize(wxSizeEvent& event) {
    // The default handler lays the panels out in the new size.
    event.Skip();
    wxSizer* sizer = GetSizer();
    if (!sizer) return;
    // The toolkit keeps the minimum as an outer size, counted with the frame it assumed
    // when the minimum was set; a refit before the window manager has told the real frame
    // leaves a minimum short by the frame's difference. Once the real frame is known (the
    // outer size changes with it), the minimum is set again, so the client area can never
    // be made smaller than the shown panels need.
    const wxSize fit = sizer->ComputeFittingClientSize(this);
    if (GetMinClientSize() != fit) SetMinClientSize(fit);
}

void ParametersDialog::refresh(const std::string& key, bool force) {
    const bool changed = target->parameterChanged(key);
    if (!changed && !force) return;
    for (ParDialogList::compatibility_iterator node = panels.GetFirst(); node;
         node = node->GetNext())
        node->GetData()->Update();
    if (GetSizer()) {
        // The width the user gave the dialog stays; the height follows the shown panels.
        // Both in client sizes: the window manager's frame is known only once it has framed
        // the dialog (and a dialog without a caption may still get a title bar). A size set
        // last as an outer size is kept as that outer size when the frame turns out larger
        // than the toolkit assumed, and the frame is taken out of the panels; a client size
        // is kept as the client size.
        const int width = GetClientSize().GetWidth();
        GetSizer()->SetSizeHints(this);
        SetClientSize(width, GetClientSize().GetHeight());
    }
    Layout();
}
