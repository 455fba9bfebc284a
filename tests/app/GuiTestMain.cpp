// The GUI tests' entry point: the toolkit is started once for the whole run, on the
// display the test script gives, with the program's own application object, whose start-up
// hook the tests call themselves. Listing the tests (which the build does to register
// them) needs no display.

#include <gtest/gtest.h>

#include <cstdio>

#include <wx/wx.h>

#include "app/QuorvaneApp.h"

namespace {

// A toolkit assertion would otherwise open a message box and block the run.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "toolkit assertion at " << file.utf8_str() << ":" << line << " in "
                  << func.utf8_str() << ": " << cond.utf8_str() << " " << msg.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new QuorvaneApp());
    wxSetAssertHandler(failOnAssert);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr,
                     "the toolkit could not start; is DISPLAY set to a running X server?\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
