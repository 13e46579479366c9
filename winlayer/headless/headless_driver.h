// A backend without a window, driven by tests: open the dialog, give it input
// as a user would, script the answers of message boxes and file dialogs, and
// read back what a user would see.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialog_manager.h"

namespace headless {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    HWND owner = nullptr;
    int answer = 0;
};

class Driver : public layer::Backend {
public:
    Driver();  // becomes the layer's backend
    ~Driver() override;
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // Opens the dialog without running a loop; false when it cannot be made.
    bool Open(DLGPROC proc, LPARAM param = 0, int templateId = 101);
    HWND Dialog() const { return dialog_; }
    bool Ended() const;
    INT_PTR Result() const;

    // Steps that DialogBoxParamA's loop runs, in order, when the program runs
    // its own dialog. If they run out first, the dialog ends with `ranOutResult`.
    void Script(std::function<void(Driver &)> step) { steps_.push_back(std::move(step)); }
    static constexpr INT_PTR ranOutResult = -2;

    // A user's input.
    void Click(int id);
    void Focus(int id);
    void Key(layer::Key key, bool shift = false);
    void PickRow(int listId, int row);
    void Type(const std::string &ansi);            // at the end of the focused edit box
    void SetText(int editId, const std::string &ansi); // select all in the box, then type
    void CloseBox();

    // Answers for what the program will ask. Unscripted message boxes take
    // their default button; unscripted file dialogs are cancelled.
    void AnswerMessageBox(int answer) { boxAnswers_.push_back(answer); }
    void AnswerFileDialog(const std::string &path) { fileAnswers_.push_back({true, path}); }
    void CancelFileDialog() { fileAnswers_.push_back({false, {}}); }

    // What the user sees.
    std::string Title() const;
    std::string Text(int id) const;
    std::vector<std::string> Rows(int id) const;
    int Selection(int id) const;
    int TopIndex(int id) const;
    bool Enabled(int id) const;
    int FocusId() const; // 0 when nothing has the focus
    const std::vector<MessageBoxRecord> &MessageBoxes() const { return boxes_; }
    const std::vector<layer::FileRequest> &FileRequests() const { return fileRequests_; }
    int Paints(int id) const; // how often a list's rows were drawn

    // Backend
    bool Create(HWND dialog) override;
    void RunModal(HWND dialog) override;
    void Destroy(HWND dialog) override;
    void Changed(HWND window, layer::Change what) override;
    int MessageBox(HWND owner, const std::string &text, const std::string &caption, UINT type) override;
    bool ChooseFile(const layer::FileRequest &request, std::string &path) override;

private:
    HWND Control(int id) const;

    HWND dialog_ = nullptr;
    bool openedHere_ = false;
    layer::Backend *previous_ = nullptr;
    std::deque<std::function<void(Driver &)>> steps_;
    std::deque<int> boxAnswers_;
    std::deque<std::pair<bool, std::string>> fileAnswers_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<layer::FileRequest> fileRequests_;
    std::map<int, int> paints_;
};

} // namespace headless
