// The headless backend the tests drive: a Driver that opens dialogs, types,
// clicks and answers message boxes and file dialogs as a user would, and
// records what a backend would have shown.
#include "headless_driver.h"

#include <algorithm>

#include "codepage.h"
#include "win_functions.h"

namespace headless {

// Keeps the backend it replaces so the destructor can put it back.
Driver::Driver() : previous_(layer::CurrentBackend())
{
    layer::SetBackend(this);
}

Driver::~Driver()
{
    // Destroy clears opened_, so only a dialog still live is closed here.
    if (layer::LiveWindow(opened_))
        layer::CloseDialog(opened_);
    layer::SetBackend(previous_);
}

bool Driver::Open(DLGPROC proc, LPARAM param, int templateId)
{
    // A second Open first closes the dialog the previous one made.
    if (layer::LiveWindow(opened_))
        layer::CloseDialog(opened_);
    opened_ = layer::OpenDialog(templateId, proc, param);
    return opened_ != nullptr;
}

bool Driver::Ended() const
{
    // Dialog() is the newest dialog, so while a message box is up these describe the box.
    return Dialog() && Dialog()->ended;
}
INT_PTR Driver::Result() const
{
    return Dialog() ? Dialog()->result : 0;
}

HWND Driver::Control(int id) const
{
    return Dialog() ? GetDlgItem(Dialog(), id) : nullptr;
}

// Ids resolve in the top dialog; an unknown id passes nullptr to the layer.
void Driver::Click(int id)
{
    layer::UserClick(Control(id));
}
void Driver::Focus(int id)
{
    layer::UserFocus(Control(id));
}
void Driver::Key(layer::Key key, bool shift, bool alt)
{
    layer::UserKey(Dialog(), key, shift, alt);
}
void Driver::KeyUp(layer::Key key)
{
    layer::UserKeyUp(Dialog(), key);
}
void Driver::Char(char ansi, bool alt)
{
    layer::UserChar(Dialog(), ansi, alt);
}
void Driver::PickRow(int listId, int row)
{
    layer::UserSelectRow(Control(listId), row);
}
void Driver::CloseBox()
{
    layer::UserClose(Dialog());
}

void Driver::Type(const std::string &ansi)
{
    // Typing replaces the whole text with the old text plus the new bytes, so it always goes at
    // the end.
    HWND focus = Dialog() ? Dialog()->focus : nullptr;
    if (focus && focus->kind == ControlKind::Edit)
        layer::UserEditText(focus, focus->text + ansi);
}

void Driver::SetText(int editId, const std::string &ansi)
{
    HWND edit = Control(editId);
    // The text is replaced only if the focus really moved to that box.
    layer::UserFocus(edit);
    if (Dialog() && Dialog()->focus == edit)
        layer::UserEditText(edit, ansi);
}

void Driver::Paste(const std::string &ansi, int start, int end)
{
    HWND focus = Dialog() ? Dialog()->focus : nullptr;
    if (!focus || focus->kind != ControlKind::Edit)
        return;
    int size = static_cast<int>(focus->text.size());
    // A negative start means the end of the text and a negative end means start; for "abcd" with
    // start 1 and end 3, only "a" and "d" are kept around the pasted line.
    start = start < 0 ? size : std::min(start, size);
    end = end < 0 ? start : std::clamp(end, start, size);
    std::string line = layer::PastedText(focus, start, end, ansi);
    layer::UserEditText(focus, focus->text.substr(0, start) + line + focus->text.substr(end));
}

void Driver::AnswerMessageBox(int answer)
{
    // The answer is also used as the id of the box button to click.
    boxSteps_.push_back([answer](Driver &d) { d.Click(answer); });
}

void Driver::AnswerFileDialog(const std::string &ansiPath, int filterIndex)
{
    fileAnswers_.push_back({true, layer::AnsiToUtf8(ansiPath), filterIndex, nullptr});
}

void Driver::AnswerFileDialogUtf8(const std::string &utf8Path, int filterIndex)
{
    fileAnswers_.push_back({true, utf8Path, filterIndex, nullptr});
}

std::string Driver::Title() const
{
    return Dialog() ? Dialog()->text : std::string();
}

std::string Driver::Text(int id) const
{
    HWND c = Control(id);
    return c ? c->text : std::string();
}

std::vector<std::string> Driver::Rows(int id) const
{
    HWND c = Control(id);
    return c ? c->rows : std::vector<std::string>();
}

int Driver::Selection(int id) const
{
    HWND c = Control(id);
    return c ? c->curSel : -1;
}

int Driver::TopIndex(int id) const
{
    HWND c = Control(id);
    return c ? c->topIndex : 0;
}

bool Driver::Enabled(int id) const
{
    HWND c = Control(id);
    return c && c->enabled;
}

int Driver::FocusId() const
{
    return Dialog() && Dialog()->focus ? Dialog()->focus->id : 0;
}

int Driver::DefaultId() const
{
    return Dialog() && Dialog()->defButton ? Dialog()->defButton->id : 0;
}

bool Driver::Pushed(int id) const
{
    HWND c = Control(id);
    return c && c->pushed;
}

int Driver::Paints(int id) const
{
    auto it = paints_.find(id);
    return it == paints_.end() ? 0 : it->second;
}

bool Driver::Create(HWND dialog)
{
    dialogs_.push_back(dialog);
    // Creating a program dialog resets the counts, so Paints reports only the newest such dialog.
    if (!dialog->messageBox)
        paints_.clear();
    return true;
}

void Driver::RunModal(HWND dialog)
{
    if (dialog->messageBox) {
        RunMessageBox(dialog);
        return;
    }
    if (formSteps_) {
        // Moved out and cleared before running, so a dialog the steps open does not run them
        // again.
        auto steps = std::move(formSteps_);
        formSteps_ = nullptr;
        steps(*this);
        if (!dialog->ended)
            EndDialog(dialog, ranOutResult);
        return;
    }
    // Stops as soon as the dialog ends; leftover steps stay queued for the next dialog.
    while (!dialog->ended && !steps_.empty()) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(*this);
    }
    if (!dialog->ended)
        EndDialog(dialog, ranOutResult);
}

void Driver::RunMessageBox(HWND box)
{
    HWND text = GetDlgItem(box, layer::kMessageBoxTextId);
    // The index is kept instead of a reference, because steps that open more boxes grow boxes_.
    boxes_.push_back({text ? text->text : std::string(), box->text, box->messageBoxType, box->owner, 0});
    size_t record = boxes_.size() - 1;
    if (boxSteps_.empty()) {
        // With nothing scripted, Enter lets the box's own default button decide.
        Key(layer::Key::Enter);
    } else {
        auto steps = std::move(boxSteps_.front());
        boxSteps_.pop_front();
        steps(*this);
    }
    if (!box->ended)
        EndDialog(box, ranOutResult);
    boxes_[record].answer = static_cast<int>(box->result);
}

void Driver::Destroy(HWND dialog)
{
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
    if (dialog == opened_)
        opened_ = nullptr;
}

void Driver::Changed(HWND window, layer::Change what)
{
    // Only row changes on list boxes are counted.
    if (window->kind == ControlKind::ListBox && what == layer::Change::Rows)
        ++paints_[window->id];
}

int Driver::RowsInView(HWND list)
{
    // cy is in dialog units: 2 go to the border and each row takes 8, so a cy of 50 gives 6 rows.
    return (list->cy - 2) / 8;
}

layer::UnitSize Driver::TextSize(const std::string &ansi)
{
    int widest = 0, lines = 1, column = 0;
    for (char c : ansi) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else {
            // A tab moves to the next multiple of 8 columns: "ab\tc" reaches column 9, giving {36,
            // 8}; empty text gives {0, 8}.
            column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
            widest = std::max(widest, column);
        }
    }
    return {widest * 4, lines * 8};
}

bool Driver::ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer)
{
    fileRequests_.push_back(request);
    // The request is recorded even when no answer is queued, and returning false cancels the
    // dialog.
    if (fileAnswers_.empty())
        return false;
    ScriptedFile next = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    if (next.formSteps) {
        formSteps_ = std::move(next.formSteps);
        // RunModal will run formSteps_ when the layer's save form comes up.
        return layer::ChooseFileInForm(request, answer);
    }
    answer->name = next.utf8;
    // A negative index leaves the answer's own filter index unchanged.
    if (next.filterIndex >= 0)
        answer->filterIndex = next.filterIndex;
    return next.chosen;
}

} // namespace headless
