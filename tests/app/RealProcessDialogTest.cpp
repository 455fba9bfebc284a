// The parameter dialog built for the processes the program ships: the flows' effects get
// one untitled column, the generators two, the selectors show and hide panels, and every
// shown control stays whole inside the dialog, also under a window manager's frame.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GuiTestUtil.h"
#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/ExpdecayGen.h"
#include "effects/FilterI.h"
#include "effects/FilterS.h"
#include "effects/PADsynthGen.h"
#include "effects/PhaseChangeI.h"
#include "effects/PhaseChangeS.h"
#include "effects/StretchIF.h"
#include "effects/TranslateS.h"
#include "mapping/MapFractal.h"
#include "mapping/MapScanning.h"
#include "mapping/MapZigzag.h"
#include "mapping/Mapping.h"

using namespace guitest;

namespace {

std::vector<int> panelsPerColumn(ParametersDialog& dialog) {
    std::vector<int> out;
    wxSizer* row = dialog.GetSizer()->GetItem(size_t(0))->GetSizer();
    for (size_t i = 0; i < row->GetItemCount(); i++) {
        wxSizer* column = row->GetItem(i)->GetSizer();
        int n = 0;
        for (size_t j = 0; j < column->GetItemCount(); j++)
            if (dynamic_cast<ParDialog*>(column->GetItem(j)->GetWindow())) n++;
        out.push_back(n);
    }
    return out;
}

std::set<std::string> shownKeys(ParametersDialog& dialog) {
    std::set<std::string> out;
    for (ParDialog* p : panelsOf(dialog))
        if (p->IsShown()) out.insert(p->getRecord()->key);
    return out;
}

// Opens the dialog for a fresh P, lets the queued notifications run, and checks the
// caption, the columns and that exactly the enabled records are shown.
template <class P>
void checkDialog(P& process, const char* title, std::vector<int> columns) {
    SCOPED_TRACE(title);
    ParametersDialog dialog(&process);
    dialog.Show();
    pump();
    EXPECT_EQ(dialog.GetTitle(), title);
    // Without a separator, one untitled column holds every record.
    if (columns.empty()) columns.push_back(static_cast<int>(process.pars.size()));
    EXPECT_EQ(panelsPerColumn(dialog), columns);
    std::set<std::string> enabled;
    for (const Par& p : process.pars)
        if (p.kind != PAR_SEPARATOR && p.enabled) enabled.insert(p.key);
    EXPECT_EQ(shownKeys(dialog), enabled);
}

template <class P>
void checkOpening(const char* title, const std::vector<int>& columns = {}) {
    P process;
    checkDialog(process, title, columns);
}

// Lets the X server and a window manager answer until the dialog's outer and client sizes
// have stayed the same for a while: a window manager frames the dialog, and tells its
// frame, some time after the dialog asked to be shown or resized.
void settle(ParametersDialog& dialog) {
    wxSize outer, client;
    int steady = 0;
    for (int i = 0; i < 300 && steady < 10; i++) {
        wxTheApp->Yield(true);
        if (dialog.GetSize() == outer && dialog.GetClientSize() == client) {
            steady++;
        } else {
            steady = 0;
            outer = dialog.GetSize();
            client = dialog.GetClientSize();
        }
        wxMilliSleep(10);
    }
    pump();
}

// The client area holds what the shown panels need, and no less is allowed; every shown
// panel, every control in it and the "Close" button lie inside the client area, each at
// least as large as it asks to be (a slider 20 pixels high, a panel what its controls
// need).
void expectWhole(ParametersDialog& dialog, const std::string& when) {
    SCOPED_TRACE(when);
    const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
    const wxSize fit = dialog.GetSizer()->ComputeFittingClientSize(&dialog);
    EXPECT_GE(client.width, fit.x);
    EXPECT_GE(client.height, fit.y);
    EXPECT_EQ(dialog.GetMinClientSize(), fit);
    struct Placed {
        wxWindow* window;
        wxRect rect;  // in the dialog's client coordinates
    };
    std::vector<Placed> placed;
    wxWindow* close = dialog.FindWindow(wxID_OK);
    ASSERT_NE(close, nullptr);
    placed.push_back({close, close->GetRect()});
    for (ParDialog* panel : panelsOf(dialog)) {
        if (!panel->IsShown()) continue;
        placed.push_back({panel, panel->GetRect()});
        for (wxWindow* child : panel->GetChildren())
            placed.push_back({child, wxRect(panel->GetPosition() + child->GetPosition(),
                                            child->GetSize())});
    }
    for (const Placed& p : placed) {
        const wxSize need = p.window->GetEffectiveMinSize();
        const std::string name =
            std::string(wxString(p.window->GetClassInfo()->GetClassName()).utf8_str()) +
            " \"" + std::string(p.window->GetLabel().utf8_str()) + "\"";
        EXPECT_TRUE(client.Contains(p.rect))
            << name << " at " << p.rect.x << "," << p.rect.y << " " << p.rect.width << "x"
            << p.rect.height << " in a client area of " << client.width << "x"
            << client.height;
        EXPECT_GE(p.rect.height, need.y) << name;
        EXPECT_GE(p.rect.width, need.x) << name;
    }
}

// Opens the dialog and checks it whole: when it opens, after each option of each choice
// that is shown (each a selector change, which refits the dialog, or an edit that leaves
// it), and once the user has shrunk it as far as it goes.
void checkWholeThroughEveryRefit(Process& process) {
    SCOPED_TRACE(process.getTitle());
    ParametersDialog dialog(&process);
    dialog.Show();
    // The queued notifications first, as the modal loop may deliver them (and refit the
    // dialog for a selector) before the window manager has framed it.
    static_cast<wxEvtHandler&>(dialog).ProcessPendingEvents();
    settle(dialog);
    expectWhole(dialog, "opened");
    for (ParDialog* panel : panelsOf(dialog)) {
        auto* choice = control<wxChoice>(panel, ID_PAR_CHOICE);
        if (!choice || !panel->IsShown()) continue;
        // Each option in turn, then back to the first, so the choices after this one are
        // seen as the dialog opened with them.
        const int options = static_cast<int>(choice->GetCount());
        for (int i = 1; i <= options; i++) {
            pickChoice(panel, i % options);
            settle(dialog);
            expectWhole(dialog, panel->getRecord()->key + " = " + panel->getRecord()->stringValue);
        }
    }
    dialog.SetSize(1, 1);
    settle(dialog);
    expectWhole(dialog, "shrunk");
}

template <class P, class... Args>
void checkWhole(Args... args) {
    P process(args...);
    checkWholeThroughEveryRefit(process);
}

}  // namespace

TEST(RealProcessDialog, OpensWithTheProcessLayout) {
    // Every process a flow builds.
    checkOpening<FilterS>("Filter");
    checkOpening<AmplitudePhaseS>("Amplitude/Phase modifier");
    checkOpening<PhaseChangeS>("Phase Change");
    checkOpening<TranslateS>("Spectrum Translate");
    checkOpening<FilterI>("Filter");
    checkOpening<AmplitudePhaseI>("Filter");
    checkOpening<PhaseChangeI>("Phase Modifier");
    checkOpening<StretchIF>("Stretch");
    for (int mode : {MAPPING_SNDFREQ_TO_IMGFREQ, MAPPING_IMGFREQ_TO_SNDFREQ}) {
        MapScanning scanning(mode);
        checkDialog(scanning, "Scan Mapping", {});
        MapZigzag zigzag(mode);
        checkDialog(zigzag, "Zigzag", {});
        MapFractal fractal(mode);
        checkDialog(fractal, "Fractal Mapping", {});
    }
    // The generators' separators open a second column with an empty title.
    checkOpening<PADsynthGen>("PADsynth Generator", {4, 4});
    checkOpening<ExpdecayGen>("Exponential Decay Generator", {3, 3});
}

TEST(RealProcessDialog, SelectorShowsTheRecordsOfTheChosenType) {
    StretchIF process;
    ParametersDialog dialog(&process);
    dialog.Show();
    pump();
    EXPECT_EQ(shownKeys(dialog), std::set<std::string>({"TYPE", "STRETCHX", "STRETCHY"}));
    const int shortHeight = dialog.GetSize().y;

    pickChoice(panelFor(dialog, "TYPE"), 4);  // "Wobble"
    pump();
    EXPECT_EQ(process.getString("TYPE"), "Wobble");
    EXPECT_EQ(shownKeys(dialog),
              std::set<std::string>({"TYPE", "AMOUNT", "WOBBLEX", "WOBBLEY", "PHASE"}));
    EXPECT_GT(dialog.GetSize().y, shortHeight);

    pickChoice(panelFor(dialog, "TYPE"), 2);  // "Rotate"
    pump();
    EXPECT_EQ(shownKeys(dialog), std::set<std::string>({"TYPE", "ANGLE"}));
    EXPECT_LT(dialog.GetSize().y, shortHeight);
}

// One process per case, and so one parameter dialog per test process when each case runs
// on its own (as CTest runs them): the toolkit learns a window manager's frame from the
// first dialog of a kind and assumes it for the next, so only a first dialog meets a frame
// the toolkit does not know yet.
struct WholeCase {
    const char* name;
    std::function<void()> check;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class WholeDialog : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeDialog, EveryShownControlStaysWholeThroughEveryRefit) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(
    RealProcess, WholeDialog,
    testing::Values(
        WholeCase{"FilterS", [] { checkWhole<FilterS>(); }},
        WholeCase{"AmplitudePhaseS", [] { checkWhole<AmplitudePhaseS>(); }},
        WholeCase{"PhaseChangeS", [] { checkWhole<PhaseChangeS>(); }},
        WholeCase{"TranslateS", [] { checkWhole<TranslateS>(); }},
        WholeCase{"FilterI", [] { checkWhole<FilterI>(); }},
        WholeCase{"AmplitudePhaseI", [] { checkWhole<AmplitudePhaseI>(); }},
        WholeCase{"PhaseChangeI", [] { checkWhole<PhaseChangeI>(); }},
        WholeCase{"StretchIF", [] { checkWhole<StretchIF>(); }},
        WholeCase{"MapScanningToImage",
                  [] { checkWhole<MapScanning>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        WholeCase{"MapZigzagToImage", [] { checkWhole<MapZigzag>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        WholeCase{"MapFractalToImage",
                  [] { checkWhole<MapFractal>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        WholeCase{"MapScanningToSound",
                  [] { checkWhole<MapScanning>(MAPPING_IMGFREQ_TO_SNDFREQ); }},
        WholeCase{"MapZigzagToSound", [] { checkWhole<MapZigzag>(MAPPING_IMGFREQ_TO_SNDFREQ); }},
        WholeCase{"MapFractalToSound",
                  [] { checkWhole<MapFractal>(MAPPING_IMGFREQ_TO_SNDFREQ); }}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });
