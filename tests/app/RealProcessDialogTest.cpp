// The parameter dialog built for the processes the program ships: the flows' effects get
// one untitled column, the generators two, and the selectors show and hide panels.

#include <gtest/gtest.h>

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
