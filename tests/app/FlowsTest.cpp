// The start-up hook's and the flows' own dialogs, inspected as they open: the lists'
// captions, entries and preselection and whether every entry shows whole, which flow each
// mode starts, the file choosers' settings, and what a cancel prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "GuiTestUtil.h"
#include "app/Flows.h"
#include "app/QuorvaneApp.h"

using namespace guitest;

namespace {

struct ShownDialog {
    wxString title;
    wxString message;
    std::vector<wxString> entries;
    int selection = -2;
    bool entriesInView = false;
    wxString wildcard;
    wxString filename;
    long style = 0;
};

// The entry under each pixel row of the list, top to bottom (-1 where there is none).
std::vector<int> entryUnderEachRow(wxListBox* list) {
    std::vector<int> rows;
    for (int y = 0; y < list->GetSize().y; y++) rows.push_back(list->HitTest(wxPoint(8, y)));
    return rows;
}

// Shows the list's dialog and tells whether every entry shows whole: asked to bring its
// last entry to the top, a list that cuts an entry scrolls, by as much as it hides, and one
// that shows all cannot move.
bool entriesShowWhole(wxDialog* dialog, wxListBox* list) {
    dialog->Show();
    const int last = static_cast<int>(list->GetCount()) - 1;
    // The rows get their places only once the server has mapped and sized the list: wait
    // until they show the last entry and stay where they are.
    std::vector<int> before, previous;
    for (int i = 0; i < 200; i++) {
        pump();
        before = entryUnderEachRow(list);
        if (before == previous && std::find(before.begin(), before.end(), last) != before.end())
            break;
        previous = before;
    }
    list->SetFirstItem(last);
    pump();
    const std::vector<int> after = entryUnderEachRow(list);
    dialog->Hide();
    pump();
    for (int entry = 0; entry <= last; entry++)
        if (std::find(before.begin(), before.end(), entry) == before.end()) return false;
    return after == before;
}

void collect(wxDialog* dialog, wxWindow* w, ShownDialog& seen) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* list = dynamic_cast<wxListBox*>(child)) {
            for (unsigned i = 0; i < list->GetCount(); i++)
                seen.entries.push_back(list->GetString(i));
            seen.selection = list->GetSelection();
            seen.entriesInView = entriesShowWhole(dialog, list);
        } else if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            seen.message = text->GetLabel();
        }
        collect(dialog, child, seen);
    }
}

// Answers the modal dialogs the code under test opens, in order, before each is shown:
// records what it would show and makes its ShowModal return the queued result, after
// picking the given entry when the dialog is a list. A dialog beyond the queue fails the
// test and is cancelled, so nothing waits for a user.
class DialogAnswers : public wxModalDialogHook {
public:
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    void expect(ShownDialog& seen, int result, int pick = -1) {
        answers.push_back({&seen, result, pick});
    }
    bool allUsed() const { return answers.empty(); }

protected:
    int Enter(wxDialog* dialog) override {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_str();
            return wxID_CANCEL;
        }
        ShownDialog& seen = *answers.front().seen;
        const int result = answers.front().result;
        const int pick = answers.front().pick;
        answers.pop_front();
        seen.title = dialog->GetTitle();
        seen.style = dialog->GetWindowStyleFlag();
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            seen.message = file->GetMessage();
            seen.wildcard = file->GetWildcard();
            seen.filename = file->GetFilename();
        } else {
            collect(dialog, dialog, seen);
        }
        // What OK in the list returns, as when the user had moved to that entry.
        if (auto* list = dynamic_cast<wxSingleChoiceDialog*>(dialog); list && pick >= 0)
            list->SetSelection(pick);
        return result;
    }
    void Exit(wxDialog*) override {}

private:
    struct Answer {
        ShownDialog* seen;
        int result;
        int pick;
    };
    std::deque<Answer> answers;
};

const wxString SOUND_WILDCARD = "Wav files (*.wav,*.WAV)|*.wav;*.WAV|All files (*.*)|*.*";
const wxString IMAGE_WILDCARD = "Image files (*.pgm,*.jpg)|*.pgm;*.jpg|All files (*.*)|*.*";

}  // namespace

TEST(Flows, ChooserSettingsFollowSaveAndImage) {
    const struct {
        bool save, image;
        const wxString& wildcard;
        const char* filename;
        long style;
    } cases[] = {
        {false, false, SOUND_WILDCARD, "", wxFD_OPEN | wxFD_FILE_MUST_EXIST},
        {false, true, IMAGE_WILDCARD, "", wxFD_OPEN | wxFD_FILE_MUST_EXIST},
        {true, false, SOUND_WILDCARD, "output.wav", wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
        {true, true, IMAGE_WILDCARD, "output.pgm", wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save" : "open") + (c.image ? " image" : " sound"));
        ShownDialog seen;
        DialogAnswers answers;
        answers.expect(seen, wxID_CANCEL);
        EXPECT_EQ(chooseFile(c.save, c.image), "");  // cancelled
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(seen.message, "Choose file");
        EXPECT_EQ(seen.wildcard, c.wildcard);
        EXPECT_EQ(seen.filename, c.filename);
        const long kinds = wxFD_OPEN | wxFD_SAVE | wxFD_FILE_MUST_EXIST | wxFD_OVERWRITE_PROMPT;
        EXPECT_EQ(seen.style & kinds, c.style);
    }
}

TEST(Flows, ListsOfferTheirEntriesWithTheFirstSelected) {
    const struct {
        const char* name;
        std::function<void()> flow;
        const char* caption;
        const char* message;
        std::vector<wxString> entries;
    } cases[] = {
        {"sound effects", soundToSound, "Snd2Snd", "Choose effect",
         {"Filter", "AmplitudePhase", "PhaseChange", "Translate"}},
        {"image effects", imageToImage, "Img2Img", "Choose effect",
         {"Filter", "AmplitudePhase", "PhaseChange", "Stretch"}},
        {"sound to image", [] { mappingFlow(false); }, "Sound2Image", "Choose mapping",
         {"Scanning", "Zigzag", "Fractal"}},
        {"image to sound", [] { mappingFlow(true); }, "Image2Sound", "Choose mapping",
         {"Scanning", "Zigzag", "Fractal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownDialog seen;
        DialogAnswers answers;
        answers.expect(seen, wxID_CANCEL);
        testing::internal::CaptureStdout();
        c.flow();
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // a cancelled list says nothing
        EXPECT_EQ(seen.title, c.caption);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.entries, c.entries);
        EXPECT_EQ(seen.selection, 0);
        EXPECT_TRUE(seen.entriesInView);
    }
}

TEST(Flows, ModeListStartsTheFlowOfEachEntryAndTheHookAlwaysFails) {
    const std::vector<wxString> modes = {"Sound 2 Sound", "Image 2 Image",
                                         "Sound 2 Image (Mapping)", "Image 2 Sound (Mapping)"};
    // The caption of the list each entry's flow opens next; none after a cancelled list.
    const struct {
        int result;
        int pick;
        const char* next;
    } cases[] = {
        {wxID_CANCEL, 0, nullptr}, {wxID_OK, 0, "Snd2Snd"},     {wxID_OK, 1, "Img2Img"},
        {wxID_OK, 2, "Sound2Image"}, {wxID_OK, 3, "Image2Sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next ? c.next : "cancelled");
        ShownDialog mode, next;
        DialogAnswers answers;
        answers.expect(mode, c.result, c.pick);
        if (c.next) answers.expect(next, wxID_CANCEL);
        testing::internal::CaptureStdout();
        const bool started = wxTheApp->OnInit();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(started);
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(printed, "");
        EXPECT_EQ(mode.title, "");
        EXPECT_EQ(mode.message, "Choose mode");
        EXPECT_EQ(mode.entries, modes);
        EXPECT_EQ(mode.selection, 0);
        EXPECT_TRUE(mode.entriesInView);
        if (c.next) {
            EXPECT_EQ(next.title, c.next);
        }
    }
}

TEST(Flows, CancelledInputChooserReportsOnlyInTheEffectFlows) {
    const struct {
        const char* name;
        std::function<void()> flow;
        const wxString& wildcard;
        const char* printed;
    } cases[] = {
        {"sound effects", soundToSound, SOUND_WILDCARD, "ERROR: Could not import audio file.\n"},
        {"image effects", imageToImage, IMAGE_WILDCARD, "ERROR: Could not import image file.\n"},
        {"sound to image", [] { mappingFlow(false); }, SOUND_WILDCARD, ""},
        {"image to sound", [] { mappingFlow(true); }, IMAGE_WILDCARD, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownDialog list, chooser;
        DialogAnswers answers;
        // OK on the list takes its preselected first entry.
        answers.expect(list, wxID_OK);
        answers.expect(chooser, wxID_CANCEL);
        testing::internal::CaptureStdout();
        c.flow();
        EXPECT_TRUE(answers.allUsed());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(chooser.message, "Choose file");
        EXPECT_EQ(chooser.wildcard, c.wildcard);
        EXPECT_EQ(chooser.filename, "");
    }
}
