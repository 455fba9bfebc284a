#pragma once

#include <wx/wx.h>

// The application object. There is no main window: OnInit runs one whole pass through the
// modal dialogs and then refuses to start the main loop, so every run ends with status -1.
class QuorvaneApp : public wxApp {
public:
    bool OnInit() override;
};
