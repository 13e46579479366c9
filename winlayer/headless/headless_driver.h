// A backend without a window, driven by tests: open the dialog, give it input
// as a user would, script the answers of message boxes and file dialogs, and
// read back what a user would see.
//
// What it implements ([X]) and leaves out ([ ]), in the order every backend
// header lists it:
// [X] dialogs: every dialog of the core (the program's and the message boxes)
//     as a window without pixels
// [X] text size: measured in average characters of the dialog font (four
//     dialog units wide, eight high)
// [X] list rows: rows of eight dialog units
// [X] file chooser: a queue of scripted names, or the layer's own save form
//     worked by scripted steps
// [ ] drawing: nothing is drawn; a list's paints are only counted
// [X] input: a user's clicks, keys, typing, picked rows and close box, given
//     through the driver's calls
// [ ] the core's decisions: none are taken here. A message box is answered
//     with input into the box itself (a click on a button, or scripted keys),
//     so the core's own rules give the answer
// [ ] keyboard accelerators, menus (an edit box's context menu too: the core's
//     EditMenuItems says what it shows and what its items may do), a system
//     menu, and a greyed-out close box; the caret and selection of an edit
//     box (typing and pastes go at the end unless told otherwise), so what a
//     Ctrl key does there is only asked of the core (EditCtrlKey)
// [ ] accessibility: no bus; the tests read the core's accessible view
//     (accessible.h) directly
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend_api.h"

namespace headless {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    HWND owner = nullptr;
    int answer = 0; // what MessageBoxA returned
};

class Driver : public layer::Backend {
public:
    Driver(); // becomes the layer's backend
    ~Driver() override;
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // Opens the dialog without running a loop; false when it cannot be made.
    // The default template, 101, is the editor's dialog (IDD_EDITOR in
    // resources/resource.h, which the layer does not include).
    bool Open(DLGPROC proc, LPARAM param = 0, int templateId = 101);
    // The dialog that takes input: the newest one open (a message box while
    // one is up).
    HWND Dialog() const { return dialogs_.empty() ? nullptr : dialogs_.back(); }
    bool Ended() const;
    INT_PTR Result() const;

    // Steps that DialogBoxParamA's loop runs, in order, when the program runs
    // its own dialog. If they run out first, the dialog ends with `ranOutResult`.
    void Script(std::function<void(Driver &)> step) { steps_.push_back(std::move(step)); }
    static constexpr INT_PTR ranOutResult = -2;

    // A user's input, to the dialog that takes it.
    void Click(int id);
    void Focus(int id);
    void Key(layer::Key key, bool shift = false, bool alt = false); // goes down (or repeats)
    void KeyUp(layer::Key key);
    void Char(char ansi, bool alt = false); // a typed character the focused control does not take itself
    void PickRow(int listId, int row);
    void Type(const std::string &ansi);                // at the end of the focused edit box
    void SetText(int editId, const std::string &ansi); // select all in the box, then type
    // A paste into the focused edit box over the bytes [start, end) of its
    // text; by default at its end.
    void Paste(const std::string &ansi, int start = -1, int end = -1);
    void CloseBox();

    // Answers for what the program will ask, in order. A message box is
    // answered by a click on the button `answer` names, or by the steps
    // given; an unscripted one gets Enter. A box the steps leave up ends
    // with `ranOutResult`. Unscripted file dialogs are cancelled.
    void AnswerMessageBox(int answer);
    void AnswerMessageBoxWith(std::function<void(Driver &)> steps) { boxSteps_.push_back(std::move(steps)); }
    void AnswerFileDialog(const std::string &ansiPath, int filterIndex = -1);
    void AnswerFileDialogUtf8(const std::string &utf8Path, int filterIndex = -1);
    void CancelFileDialog() { fileAnswers_.push_back({false, {}, -1, nullptr}); }
    // The layer's own save form answers instead, worked by the steps given as
    // a user would; a form the steps leave up is cancelled.
    void AnswerFileDialogInForm(std::function<void(Driver &)> steps)
    {
        fileAnswers_.push_back({false, {}, -1, std::move(steps)});
    }

    // What the user sees.
    std::string Title() const;
    std::string Text(int id) const;
    std::vector<std::string> Rows(int id) const;
    int Selection(int id) const;
    int TopIndex(int id) const;
    bool Enabled(int id) const;
    int FocusId() const;       // 0 when nothing has the focus
    int DefaultId() const;     // the push button Enter would press; 0 for none
    bool Pushed(int id) const; // a button drawn pushed (Space held on it)
    const std::vector<MessageBoxRecord> &MessageBoxes() const { return boxes_; }
    const std::vector<layer::FileRequest> &FileRequests() const { return fileRequests_; }
    int Paints(int id) const; // how often a list's rows were drawn

    // Backend
    bool Create(HWND dialog) override;
    void RunModal(HWND dialog) override;
    void Destroy(HWND dialog) override;
    void Changed(HWND window, layer::Change what) override;
    int RowsInView(HWND list) override;
    layer::UnitSize TextSize(const std::string &ansi) override;
    bool ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer) override;

private:
    struct ScriptedFile {
        bool chosen;
        std::string utf8;
        int filterIndex;
        std::function<void(Driver &)> formSteps;
    };
    HWND Control(int id) const;
    void RunMessageBox(HWND box);

    std::vector<HWND> dialogs_; // open dialogs, oldest first
    HWND opened_ = nullptr;     // the dialog Open made
    layer::Backend *previous_ = nullptr;
    std::deque<std::function<void(Driver &)>> steps_;
    std::deque<std::function<void(Driver &)>> boxSteps_;
    std::function<void(Driver &)> formSteps_; // for the save form now open
    std::deque<ScriptedFile> fileAnswers_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<layer::FileRequest> fileRequests_;
    std::map<int, int> paints_;
};

} // namespace headless
