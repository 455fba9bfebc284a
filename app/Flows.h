#pragma once

#include <string>

class wxSingleChoiceDialog;

// The interactive passes that the mode list starts. Each is one chain of modal dialogs
// with no parent: the effect or mapping list, the input chooser, the parameter dialog and
// the output chooser.

// Makes the list of a choice dialog tall enough to show all its entries whole, and centres
// the dialog again for its new size.
void fitListToEntries(wxSingleChoiceDialog& list);

// Shows one open (save false) or save chooser for sounds or images (image true) and
// returns the chosen path, or the empty string when the chooser was not confirmed.
std::string chooseFile(bool save, bool image);

void soundToSound();
void imageToImage();
// Sound to image when imageToSound is false, image to sound when it is true.
void mappingFlow(bool imageToSound);
