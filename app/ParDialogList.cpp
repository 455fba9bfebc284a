/*
 * Generates the code behind the typed panel list.
 */
#include "app/ParDialogList.h"

#include "app/ParDialog.h"

#include <wx/listimpl.cpp>

WX_DEFINE_LIST(ParDialogList);
