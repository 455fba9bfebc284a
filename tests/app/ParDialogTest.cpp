// One parameter panel per record kind: what its controls show, how edits reach the
// record, and which edits queue a notification.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestUtil.h"

using namespace guitest;

namespace {

// A dialog over a process with the records a test declares, its construction
// notifications already delivered.
struct Fixture {
    RecordingProcess process;
    std::unique_ptr<ParametersDialog> dialog;

    void open() {
        dialog = std::make_unique<ParametersDialog>(&process);
        pump();
        process.calls.clear();
    }
    ParDialog* panel(const std::string& key) { return panelFor(*dialog, key); }
    // The keys notified since the last call.
    std::vector<std::string> notified() {
        pump();
        std::vector<std::string> out;
        out.swap(process.calls);
        return out;
    }
};

}  // namespace

TEST(ParDialog, ControlsShowTheStoredValues) {
    Fixture f;
    f.process.addReal("HALF", "Half", 0, 1, 0.5f, 0, 0);
    f.process.addInt("N", "Count", 0, 100, 44, 0);
    f.process.addRealPresets("P10", "Ten", "0.5|1.0|10", 0, 100, 10);
    f.process.addRealPresets("PHALF", "Half", "0.5|1.0|10", 0, 100, 0.5f);
    // Stored unclamped, shown as stored.
    f.process.addIntPresets("RATE", "Rate", "11025|44100", 8000, 48000, 96000);
    f.process.addBool("ON", "On", true);
    f.process.addBool("OFF", "Off", false);
    f.open();

    EXPECT_EQ(valueText(f.panel("HALF")), "0.5000");
    EXPECT_EQ(sliderValue(f.panel("HALF")), 500);
    EXPECT_EQ(valueText(f.panel("N")), "44");
    EXPECT_EQ(sliderValue(f.panel("N")), 440);
    EXPECT_EQ(control<wxComboBox>(f.panel("P10"), ID_PAR_COMBO)->GetValue(), "10");
    EXPECT_EQ(control<wxComboBox>(f.panel("PHALF"), ID_PAR_COMBO)->GetValue(), "0.5");
    wxComboBox* rate = control<wxComboBox>(f.panel("RATE"), ID_PAR_COMBO);
    EXPECT_EQ(rate->GetValue(), "96000");
    ASSERT_EQ(rate->GetCount(), 2u);
    EXPECT_EQ(rate->GetString(1), "44100");
    EXPECT_TRUE(control<wxCheckBox>(f.panel("ON"), ID_PAR_CHECK)->IsChecked());
    EXPECT_FALSE(control<wxCheckBox>(f.panel("OFF"), ID_PAR_CHECK)->IsChecked());
    // Each kind has its own controls and no others.
    EXPECT_EQ(control<wxSlider>(f.panel("P10"), ID_PAR_SLIDER), nullptr);
    EXPECT_EQ(control<wxTextCtrl>(f.panel("ON"), ID_PAR_TEXT), nullptr);
}

TEST(ParDialog, SliderPositionsBecomeRecordPositions) {
    Fixture f;
    // Linear 0..1 with curve 1: the stored value is the position passed to setPosition.
    f.process.addReal("X", "Level", 0, 1, 0.7f, 0, 0);
    f.open();
    const struct {
        int slider;
        float position;
        const char* shown;
    } cases[] = {{0, 0.0f, "0.0000"}, {250, 0.25f, "0.2500"}, {1000, 1.0f, "1.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        moveSlider(f.panel("X"), c.slider);
        EXPECT_EQ(f.process.pars.front().realValue, c.position);
        EXPECT_EQ(valueText(f.panel("X")), c.shown);
        EXPECT_EQ(sliderValue(f.panel("X")), c.slider);
        EXPECT_EQ(f.notified(), std::vector<std::string>({"X"}));
    }
}

TEST(ParDialog, SliderFollowsTheCurveOfAnIntegerRecord) {
    Fixture f;
    // Curve 20 gives the exponent 4: position 0.5 stores 255 * 0.0625 + 1 = 16.9375 -> 16.
    f.process.addInt("N", "Harmonics", 1, 256, 40, 20);
    f.open();
    EXPECT_EQ(sliderValue(f.panel("N")), 625);  // position 0.62536 of the default 40
    moveSlider(f.panel("N"), 500);
    EXPECT_EQ(f.process.getInt("N"), 16);
    EXPECT_EQ(valueText(f.panel("N")), "16");
    EXPECT_EQ(sliderValue(f.panel("N")), 500);
}

TEST(ParDialog, ValueBoxAcceptsOnlyWholeNumbers) {
    Fixture f;
    f.process.addInt("N", "Count", -100, 100, 7, 0);
    f.process.addReal("X", "Level", 0, 10, 1, 0, 0);
    f.open();
    const struct {
        const char* key;
        const char* typed;
        float expected;  // the record's value after Enter
    } cases[] = {
        {"N", "", 7},
        {"N", "12abc", 7},
        {"N", "12 ", 7},
        {"N", "0x10", 7},
        {"N", "1.5", 7},
        {"N", "  12", 12},
        {"N", "+13", 13},
        {"N", "-5", -5},
        {"N", "500", 100},           // clamped by the record
        {"N", "-99999999999", -100}, // beyond 32 bits: saturates, then clamps
        {"X", "2.5", 2.5f},
        {"X", " 4", 4},
        {"X", "+3", 3},
        {"X", "1e1", 10},
        {"X", "-3", 0},
        {"X", "4 ", 1},
        {"X", "2,5", 1},
        {"X", "", 1},
        {"X", "nan", 1},
        {"X", "inf", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <" + c.typed + ">");
        // Start every case from the same value.
        Par& rec = c.key[0] == 'N' ? f.process.pars.front() : f.process.pars.back();
        if (rec.kind == PAR_INT)
            rec.setInt(7);
        else
            rec.setReal(1);
        enterText(f.panel(c.key), c.typed);
        const float value = rec.kind == PAR_INT ? float(rec.intValue) : rec.realValue;
        EXPECT_EQ(value, c.expected);
        // The box keeps the typed text, the slider shows the record, and a notification
        // follows whether or not the text was taken.
        EXPECT_EQ(valueText(f.panel(c.key)), c.typed);
        EXPECT_EQ(sliderValue(f.panel(c.key)), int(rec.getPosition() * 1000.0f));
        EXPECT_EQ(f.notified(), std::vector<std::string>({c.key}));
    }
}

TEST(ParDialog, TextWithoutEnterIsNeverTaken) {
    Fixture f;
    f.process.addInt("N", "Count", 0, 100, 10, 0);
    f.open();
    wxTextCtrl* text = control<wxTextCtrl>(f.panel("N"), ID_PAR_TEXT);
    text->SetValue("55");  // sends the plain text event, as typing does
    EXPECT_EQ(f.process.getInt("N"), 10);
    EXPECT_TRUE(f.notified().empty());
    // A refresh from another source rewrites the box from the record.
    moveSlider(f.panel("N"), 1000);
    EXPECT_EQ(valueText(f.panel("N")), "100");
}

TEST(ParDialog, PresetBoxTakesOnlyChosenPresets) {
    Fixture f;
    f.process.addIntPresets("RATE", "Sample rate", "11025|22050|bad|44100", 8000, 48000, 44100);
    f.process.addRealPresets("LEN", "Length (s)", "0.5|1.0|2.0", 0.1f, 10, 1);
    f.open();
    wxComboBox* rate = control<wxComboBox>(f.panel("RATE"), ID_PAR_COMBO);

    // Typing into the text field changes nothing and notifies nobody.
    rate->SetValue("16000");
    EXPECT_EQ(f.process.getInt("RATE"), 44100);
    EXPECT_TRUE(f.notified().empty());

    pickPreset(f.panel("RATE"), 1);
    EXPECT_EQ(f.process.getInt("RATE"), 22050);
    EXPECT_EQ(f.notified(), std::vector<std::string>({"RATE"}));

    // A preset that is not a number is ignored without a notification.
    pickPreset(f.panel("RATE"), 2);
    EXPECT_EQ(f.process.getInt("RATE"), 22050);
    EXPECT_TRUE(f.notified().empty());

    pickPreset(f.panel("LEN"), 0);
    EXPECT_EQ(f.process.getReal("LEN"), 0.5f);
    EXPECT_EQ(f.notified(), std::vector<std::string>({"LEN"}));
}

TEST(ParDialog, ChoiceSelectsTheMatchingOption) {
    Fixture f;
    f.process.addChoice("FOREIGN", "Type", "LowPass|HighPass|BandPass", "Notch");
    f.process.addChoice("TWICE", "Type", "A|B|A", "A");
    f.process.addChoice("MID", "Type", "A||C", "C");
    f.open();
    wxChoice* foreign = control<wxChoice>(f.panel("FOREIGN"), ID_PAR_CHOICE);
    EXPECT_EQ(foreign->GetSelection(), 0);
    EXPECT_EQ(foreign->GetCount(), 3u);
    // The record keeps its own text until the user picks an option.
    EXPECT_EQ(f.process.getString("FOREIGN"), "Notch");
    EXPECT_EQ(control<wxChoice>(f.panel("TWICE"), ID_PAR_CHOICE)->GetSelection(), 2);
    // An empty piece between two bars is an option of its own.
    wxChoice* mid = control<wxChoice>(f.panel("MID"), ID_PAR_CHOICE);
    EXPECT_EQ(mid->GetCount(), 3u);
    EXPECT_EQ(mid->GetSelection(), 2);

    pickChoice(f.panel("FOREIGN"), 2);
    EXPECT_EQ(f.process.getString("FOREIGN"), "BandPass");
    EXPECT_EQ(f.notified(), std::vector<std::string>({"FOREIGN"}));
}

TEST(ParDialog, CheckBoxWritesTheRecord) {
    Fixture f;
    f.process.addBool("INV", "Invert", false);
    f.open();
    wxCheckBox* check = control<wxCheckBox>(f.panel("INV"), ID_PAR_CHECK);
    EXPECT_EQ(check->GetLabel(), "Invert");
    check->SetValue(true);
    fire(check, wxEVT_CHECKBOX, 1);
    EXPECT_TRUE(f.process.getBool("INV"));
    EXPECT_EQ(f.notified(), std::vector<std::string>({"INV"}));
}

TEST(ParDialog, UpdateFollowsTheEnabledFlagWithoutNotifying) {
    Fixture f;
    f.process.addReal("X", "Level", 0, 1, 0.25f, 0, 0);
    f.open();
    ParDialog* panel = f.panel("X");
    f.process.setEnabled("X", false);
    f.process.pars.front().realValue = 0.75f;
    panel->Update();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(valueText(panel), "0.7500");
    EXPECT_EQ(sliderValue(panel), 750);
    EXPECT_TRUE(f.notified().empty());
    f.process.setEnabled("X", true);
    panel->Update();
    EXPECT_TRUE(panel->IsShown());
}

TEST(ParDialog, UnknownKindGetsAnEmptyPanelThatStillNotifies) {
    RecordingProcess process;
    process.addInt("ODD", "Odd", 0, 10, 1, 0);
    process.pars.back().kind = 99;
    ParametersDialog dialog(&process);
    ParDialog* panel = panelFor(dialog, "ODD");
    ASSERT_NE(panel, nullptr);
    for (int id : {ID_PAR_SLIDER, ID_PAR_TEXT, ID_PAR_CHOICE, ID_PAR_COMBO, ID_PAR_CHECK})
        EXPECT_EQ(panel->FindWindow(id), nullptr) << id;
    pump();
    EXPECT_EQ(process.calls, std::vector<std::string>({"", "ODD"}));
}
