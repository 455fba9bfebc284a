// The parameter dialog built for test processes: its columns, the notifications queued by
// its panels, and the relayout after a selector changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestUtil.h"

using namespace guitest;

namespace {

struct Column {
    std::string title;
    int panels;
};

// The framed columns of the dialog's row, in order, with the panels each one holds.
std::vector<Column> columnsOf(ParametersDialog& dialog) {
    std::vector<Column> out;
    wxSizer* top = dialog.GetSizer();
    if (!top || top->GetItemCount() < 1) return out;
    wxSizer* row = top->GetItem(size_t(0))->GetSizer();
    if (!row) return out;
    for (size_t i = 0; i < row->GetItemCount(); i++) {
        auto* column = dynamic_cast<wxStaticBoxSizer*>(row->GetItem(i)->GetSizer());
        if (!column) continue;
        Column c{std::string(column->GetStaticBox()->GetLabel().utf8_str()), 0};
        for (size_t j = 0; j < column->GetItemCount(); j++)
            if (dynamic_cast<ParDialog*>(column->GetItem(j)->GetWindow())) c.panels++;
        out.push_back(c);
    }
    return out;
}

struct LayoutCase {
    const char* name;
    // "|title" is a separator, anything else the key of an integer record.
    std::vector<std::string> records;
    std::vector<Column> columns;
};

}  // namespace

TEST(ParametersDialog, SeparatorsOpenTitledColumns) {
    const std::vector<LayoutCase> cases = {
        {"no separator", {"A", "B", "C"}, {{"", 3}}},
        {"separator in the middle", {"A", "B", "|Second", "C"}, {{"", 2}, {"Second", 1}}},
        {"leading separator", {"|First", "A", "B"}, {{"First", 2}}},
        {"separator after separator", {"A", "|X", "|Y", "B"}, {{"", 1}, {"X", 0}, {"Y", 1}}},
        {"untitled separator", {"A", "|", "B"}, {{"", 1}, {"", 1}}},
        {"no records", {}, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProcess process;
        std::vector<std::string> keys;
        for (const std::string& r : c.records) {
            if (!r.empty() && r[0] == '|') {
                process.addSeparator("", r.substr(1));
            } else {
                process.addInt(r, "Label " + r, 0, 10, 5, 0);
                keys.push_back(r);
            }
        }
        ParametersDialog dialog(&process);
        const std::vector<Column> columns = columnsOf(dialog);
        ASSERT_EQ(columns.size(), c.columns.size());
        for (size_t i = 0; i < columns.size(); i++) {
            EXPECT_EQ(columns[i].title, c.columns[i].title) << "column " << i;
            EXPECT_EQ(columns[i].panels, c.columns[i].panels) << "column " << i;
        }
        // One panel per non-separator record, in record order, each bound to its record.
        const std::vector<ParDialog*> panels = panelsOf(dialog);
        ASSERT_EQ(panels.size(), keys.size());
        for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(panels[i]->getRecord()->key, keys[i]);
        // The "Close" button ends the row of columns in every layout.
        auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->GetLabel(), "Close");
        pump();
    }
}

TEST(ParametersDialog, TitleComesFromTheProcess) {
    RecordingProcess titled("Spectrum Translate");
    ParametersDialog a(&titled);
    EXPECT_EQ(a.GetTitle(), "Spectrum Translate");
    // An empty title falls back to the id.
    RecordingProcess untitled("");
    ParametersDialog b(&untitled);
    EXPECT_EQ(b.GetTitle(), "TEST_RECORDING");
    EXPECT_FALSE(a.HasFlag(wxCAPTION));
    EXPECT_TRUE(a.HasFlag(wxRESIZE_BORDER));
    pump();
}

TEST(ParametersDialog, EachPanelQueuesOneNotificationAndDialogRefreshesQueueNone) {
    RecordingProcess process;
    process.addInt("I", "Count", 0, 10, 3, 0);
    process.addReal("R", "Gain (dB)", -20, 20, 0, 0, 0);
    process.addSeparator("", "More");
    process.addChoice("C", "Type", "One|Two", "One");
    process.addBool("B", "Invert", false);
    ParametersDialog dialog(&process);

    // The forced refresh at construction is the only call so far: the panels' notifications
    // wait in the queue until an event loop delivers them.
    EXPECT_EQ(process.calls, std::vector<std::string>({""}));
    pump();
    EXPECT_EQ(process.calls, std::vector<std::string>({"", "I", "R", "C", "B"}));

    // A refresh by the dialog (Update on the panels) never starts another notification.
    for (ParDialog* p : panelsOf(dialog)) p->Update();
    pump();
    EXPECT_EQ(process.calls.size(), 5u);

    // A notification without client data counts as a change of the empty key.
    wxCommandEvent bare(EVT_PARAMETER_CHANGED, ID_PARAMETER_CHANGED);
    static_cast<wxEvtHandler&>(dialog).AddPendingEvent(bare);
    pump();
    ASSERT_EQ(process.calls.size(), 6u);
    EXPECT_EQ(process.calls.back(), "");
}

TEST(ParametersDialog, ModalLoopDeliversTheQueuedNotifications) {
    RecordingProcess process;
    for (const char* key : {"A", "B", "C"}) process.addInt(key, key, 0, 10, 1, 0);
    ParametersDialog dialog(&process);
    ASSERT_EQ(process.calls.size(), 1u);

    // Queued behind the three notifications, so it runs once they have been handled.
    size_t seenInLoop = 0;
    dialog.CallAfter([&] {
        seenInLoop = process.calls.size();
        auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
        ASSERT_NE(close, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(close);
        close->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(seenInLoop, 4u);  // n + 1 for n panels, before any edit
}

TEST(ParametersDialog, SelectorChangeRefitsHeightAndKeepsWidth) {
    RecordingProcess process;
    process.selector = "MODE";
    process.addChoice("MODE", "Shape", "Short|Tall", "Short");
    process.addReal("GAIN", "Gain", 0, 1, 0.5f, 0, 0);
    process.addInt("T1", "Extra one", 0, 10, 1, 0);
    process.addInt("T2", "Extra two", 0, 10, 2, 0);
    process.addBool("T3", "Extra three", true);
    ParametersDialog dialog(&process);
    dialog.Show();
    pump();

    // The construction's refresh already hid the "Tall" records.
    for (const char* key : {"T1", "T2", "T3"})
        EXPECT_FALSE(panelFor(dialog, key)->IsShown()) << key;
    EXPECT_TRUE(panelFor(dialog, "GAIN")->IsShown());
    const wxSize shortSize = dialog.GetSize();

    // The user widens the dialog; a selector change keeps that width.
    const int wide = shortSize.x + 150;
    dialog.SetSize(wide, shortSize.y);
    pump();
    ASSERT_EQ(dialog.GetSize().x, wide);

    const size_t before = process.calls.size();
    pickChoice(panelFor(dialog, "MODE"), 1);
    pump();
    // One call for the edit; the panels' updates that follow queue nothing.
    EXPECT_EQ(process.calls.size(), before + 1);
    for (const char* key : {"T1", "T2", "T3"})
        EXPECT_TRUE(panelFor(dialog, key)->IsShown()) << key;
    const wxSize tallSize = dialog.GetSize();
    EXPECT_EQ(tallSize.x, wide);
    EXPECT_GT(tallSize.y, shortSize.y);
    EXPECT_EQ(tallSize.y, dialog.GetMinSize().y);

    // A change the process answers with false leaves panels and size alone.
    dialog.SetSize(wide, tallSize.y + 80);
    pump();
    enterText(panelFor(dialog, "T1"), "7");
    pump();
    EXPECT_EQ(process.calls.back(), "T1");
    EXPECT_EQ(dialog.GetSize(), wxSize(wide, tallSize.y + 80));

    // Back to "Short": the height shrinks to fit again, the width still stays.
    pickChoice(panelFor(dialog, "MODE"), 0);
    pump();
    for (const char* key : {"T1", "T2", "T3"})
        EXPECT_FALSE(panelFor(dialog, key)->IsShown()) << key;
    EXPECT_EQ(dialog.GetSize().x, wide);
    EXPECT_EQ(dialog.GetSize().y, shortSize.y);
}

TEST(ParametersDialog, ClosingKeepsTheValuesAsLastEdited) {
    RecordingProcess process;
    process.addInt("N", "Count", 0, 100, 10, 0);
    process.addReal("X", "Level", 0, 1, 0.5f, 0, 0);
    ParametersDialog dialog(&process);
    dialog.CallAfter([&] {
        enterText(panelFor(dialog, "N"), "42");
        // Typed without Enter: never taken.
        control<wxTextCtrl>(panelFor(dialog, "X"), ID_PAR_TEXT)->ChangeValue("0.9");
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_EQ(process.getInt("N"), 42);
    EXPECT_EQ(process.getReal("X"), 0.5f);
}
