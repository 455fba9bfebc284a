#include "app/Flows.h"

#include <cstdio>

#include <wx/wx.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>

#include "app/ParametersDialog.h"
#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/FilterI.h"
#include "effects/FilterS.h"
#include "effects/PhaseChangeI.h"
#include "effects/PhaseChangeS.h"
#include "effects/StretchIF.h"
#include "effects/TranslateS.h"
#include "mapping/MapFractal.h"
#include "mapping/MapScanning.h"
#include "mapping/MapZigzag.h"
#include "mapping/Mapping.h"
#include "process/Process.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"
#include "signal/SpectrumTransform.h"

// The processes a flow makes live until the program ends: a run is one pass, and Process
// has no virtual destructor to delete them through.

namespace {

const char* const SOUND_WILDCARD = "Wav files (*.wav,*.WAV)|*.wav;*.WAV|All files (*.*)|*.*";
const char* const IMAGE_WILDCARD = "Image files (*.pgm,*.jpg)|*.pgm;*.jpg|All files (*.*)|*.*";

void printError(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

void fitListToEntries(wxSingleChoiceDialog& list) {
    wxListBox* box = nullptr;
    for (wxWindow* child : list.GetChildren())
        if ((box = dynamic_cast<wxListBox*>(child))) break;
    if (!box) return;
    // The toolkit sizes the list for rows of a text line plus 4 pixels, but a GTK list row
    // (the text cell's padding and the gap below it) takes 6, so the last entry was cut in
    // half until the list was scrolled. The frame takes one more pixel at each edge.
    // GTK lays the list out once before it is shown with room kept for the column header,
    // hidden as it is, and the whole length of the vertical scrollbar below it: about one row
    // and two more. A list of three rows is a little short of that and makes GTK fail an
    // assertion on the scrollbar, so a short list gets the height of four rows.
    const unsigned MIN_ROWS = 4;
    int rows = 0, rowHeight = 0;
    for (unsigned i = 0; i < box->GetCount(); i++) {
        int width = 0, height = 0;
        box->GetTextExtent(box->GetString(i), &width, &height);
        rowHeight = height + 6;
        rows += rowHeight;
    }
    if (box->GetCount() < MIN_ROWS) rows += (MIN_ROWS - box->GetCount()) * rowHeight;
    box->SetMinSize(wxSize(-1, rows + 2));
    list.GetSizer()->SetSizeHints(&list);
    list.Centre(wxBOTH);
}

std::string chooseFile(bool save, bool image) {
    const wxString wildcard = image ? IMAGE_WILDCARD : SOUND_WILDCARD;
    const long style =
        save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    const wxString name = save ? (image ? "output.pgm" : "output.wav") : "";
    wxFileDialog dialog(nullptr, "Choose file", "", name, wildcard, style, wxDefaultPosition);
    if (dialog.ShowModal() != wxID_OK) return std::string();
    // The file system's own encoding, so any name the chooser offers opens again.
    return std::string(dialog.GetPath().fn_str());
}

void soundToSound() {
    const wxString entries[] = {"Filter", "AmplitudePhase", "PhaseChange", "Translate"};
    wxSingleChoiceDialog list(nullptr, "Choose effect", "Snd2Snd", WXSIZEOF(entries), entries,
                              nullptr, wxCHOICEDLG_STYLE, wxDefaultPosition);
    // The first entry is preselected, so OK at once takes it.
    list.SetSelection(0);
    fitListToEntries(list);
    if (list.ShowModal() != wxID_OK) return;

    Snd snd;
    // A cancelled chooser gives the empty path, which fails to import like a bad file.
    if (!snd.importSound(chooseFile(false, false), 0, 0)) {
        printError("ERROR: Could not import audio file.\n");
        return;
    }
    SpectrumTransform transform;
    SndFreq freq;
    Process* effect = nullptr;
    switch (list.GetSelection()) {
    case 0:
        effect = new FilterS();
        break;
    case 1:
        effect = new AmplitudePhaseS();
        break;
    case 2:
        effect = new PhaseChangeS();
        break;
    case 3:
        effect = new TranslateS();
        break;
    default:
        return;
    }
    transform.sndToFreq(snd, freq, true);
    // One spectrum as input and output: the effect rewrites it in place.
    effect->setInput(0, &freq);
    effect->setOutput(0, &freq);

    ParametersDialog dialog(effect);
    dialog.ShowModal();
    // However the dialog was closed, the values as last edited are used.
    effect->run();
    transform.freqToSnd(freq, snd, true);
    // A cancelled save gives the empty path: the export fails and writes nothing.
    snd.exportSound(chooseFile(true, false));
}

void imageToImage() {
    const wxString entries[] = {"Filter", "AmplitudePhase", "PhaseChange", "Stretch"};
    wxSingleChoiceDialog list(nullptr, "Choose effect", "Img2Img", WXSIZEOF(entries), entries,
                              nullptr, wxCHOICEDLG_STYLE, wxDefaultPosition);
    // The first entry is preselected, so OK at once takes it.
    list.SetSelection(0);
    fitListToEntries(list);
    if (list.ShowModal() != wxID_OK) return;

    Img img;
    if (!img.importImage(chooseFile(false, true), 0, 0, 0, 0)) {
        printError("ERROR: Could not import image file.\n");
        return;
    }
    SpectrumTransform transform;
    ImgFreq freq;
    Process* effect = nullptr;
    switch (list.GetSelection()) {
    case 0:
        effect = new FilterI();
        break;
    case 1:
        effect = new AmplitudePhaseI();
        break;
    case 2:
        effect = new PhaseChangeI();
        break;
    case 3:
        effect = new StretchIF();
        break;
    default:
        return;
    }
    transform.imgToFreq(img, freq, true);
    effect->setInput(0, &freq);
    effect->setOutput(0, &freq);

    ParametersDialog dialog(effect);
    dialog.ShowModal();
    effect->run();
    transform.freqToImg(freq, img, true);
    img.exportImage(chooseFile(true, true), false);
}

void mappingFlow(bool imageToSound) {
    const wxString entries[] = {"Scanning", "Zigzag", "Fractal"};
    const wxString caption = imageToSound ? "Image2Sound" : "Sound2Image";
    wxSingleChoiceDialog list(nullptr, "Choose mapping", caption, WXSIZEOF(entries), entries,
                              nullptr, wxCHOICEDLG_STYLE, wxDefaultPosition);
    // The first entry is preselected, so OK at once takes it.
    list.SetSelection(0);
    fitListToEntries(list);
    if (list.ShowModal() != wxID_OK) return;

    Snd snd;
    Img img;
    // The mapping flows end silently on a bad or missing input.
    if (imageToSound) {
        if (!img.importImage(chooseFile(false, true), 0, 0, 0, 0)) return;
    } else {
        if (!snd.importSound(chooseFile(false, false), 0, 0)) return;
    }
    SpectrumTransform transform;
    SndFreq sndFreq;
    ImgFreq imgFreq;
    const int mode = imageToSound ? MAPPING_IMGFREQ_TO_SNDFREQ : MAPPING_SNDFREQ_TO_IMGFREQ;
    Process* mapping = nullptr;
    switch (list.GetSelection()) {
    case 0:
        mapping = new MapScanning(mode);
        break;
    case 1:
        mapping = new MapZigzag(mode);
        break;
    case 2:
        mapping = new MapFractal(mode);
        break;
    default:
        return;
    }
    if (imageToSound) {
        transform.imgToFreq(img, imgFreq, true);
        mapping->setInput(0, &imgFreq);
        mapping->setOutput(0, &sndFreq);
    } else {
        transform.sndToFreq(snd, sndFreq, true);
        mapping->setInput(0, &sndFreq);
        mapping->setOutput(0, &imgFreq);
    }

    ParametersDialog dialog(mapping);
    dialog.ShowModal();
    mapping->run();
    if (imageToSound) {
        transform.freqToSnd(sndFreq, snd, true);
        snd.exportSound(chooseFile(true, false));
    } else {
        transform.freqToImg(imgFreq, img, true);
        img.exportImage(chooseFile(true, true), false);
    }
}
