#pragma once

#include <wx/list.h>

class ParDialog;

// The panels of one parameter dialog in record order. The list never deletes its
// contents: the panels are child windows of the dialog and go with it.
WX_DECLARE_LIST(ParDialog, ParDialogList);
