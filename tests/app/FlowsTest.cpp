// The flows' own dialogs, inspected as they open: the lists' captions, entries and
// preselection, the file choosers' settings, and what a cancel prints.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "GuiTestUtil.h"
#include "app/Flows.h"

using namespace guitest;

namespace {

struct ShownDialog {
    wxString title;
    wxString message;
    std::vector<wxString> entries;
    int selection = -2;
    wxString wildcard;
    wxString filename;
    long style = 0;
};

void collect(wxWindow* w, ShownDialog& seen) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* list = dynamic_cast<wxListBox*>(child)) {
            for (unsigned i = 0; i < list->GetCount(); i++)
                seen.entries.push_back(list->GetString(i));
            seen.selection = list->GetSelection();
        } else if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            seen.message = text->GetLabel();
        }
        collect(child, seen);
    }
}

// Answers the modal dialogs the code under test opens, in order, before each is shown:
// records what it would show and makes its ShowModal return the queued result. A dialog
// beyond the queue fails the test and is cancelled, so nothing waits for a user.
class DialogAnswers : public wxModalDialogHook {
public:
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    void expect(ShownDialog& seen, int result) { answers.push_back({&seen, result}); }
    bool allUsed() const { return answers.empty(); }

protected:
    int Enter(wxDialog* dialog) override {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_str();
            return wxID_CANCEL;
        }
        ShownDialog& seen = *answers.front().first;
        const int result = answers.front().second;
        answers.pop_front();
        seen.title = dialog->GetTitle();
        seen.style = dialog->GetWindowStyleFlag();
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            seen.message = file->GetMessage();
            seen.wildcard = file->GetWildcard();
            seen.filename = file->GetFilename();
        } else {
            collect(dialog, seen);
        }
        return result;
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<std::pair<ShownDialog*, int>> answers;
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
