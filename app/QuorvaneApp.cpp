/*
 * Asks for one of four modes and runs the chosen flow to its end inside OnInit. A cancelled list
 * starts nothing.
 */
#include "app/QuorvaneApp.h"

#include <wx/choicdlg.h>

#include "app/Flows.h"

bool QuorvaneApp::OnInit() {
    const wxString modes[] = {"Sound 2 Sound", "Image 2 Image", "Sound 2 Image (Mapping)",
                              "Image 2 Sound (Mapping)"};
    wxSingleChoiceDialog list(nullptr, "Choose mode", "", WXSIZEOF(modes), modes, nullptr,
                              wxCHOICEDLG_STYLE, wxDefaultPosition);
    list.SetSelection(0);
    fitListToEntries(list);
    if (list.ShowModal() == wxID_OK) {
        // The case numbers are positions in modes, so reordering that array means reordering the
        // cases.
        switch (list.GetSelection()) {
        case 0:
            soundToSound();
            break;
        case 1:
            imageToImage();
            break;
        case 2:
            mappingFlow(false);
            break;
        case 3:
            mappingFlow(true);
            break;
        default:
            break;
        }
    }
    return false;
}
