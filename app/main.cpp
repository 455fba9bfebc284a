/*
 * Supplies the program's entry point, which creates the application object.
 */
#include "app/QuorvaneApp.h"

wxIMPLEMENT_APP(QuorvaneApp);
