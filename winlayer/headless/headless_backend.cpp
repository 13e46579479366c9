#include "headless_driver.h"

#include "win_functions.h"

namespace headless {

Driver::Driver() : previous_(layer::CurrentBackend()) { layer::SetBackend(this); }

Driver::~Driver() {
    if (dialog_ && openedHere_)
        layer::CloseDialog(dialog_);
    layer::SetBackend(previous_);
}

bool Driver::Open(DLGPROC proc, LPARAM param, int templateId) {
    if (dialog_ && openedHere_)
        layer::CloseDialog(dialog_);
    dialog_ = layer::OpenDialog(templateId, proc, param);
    openedHere_ = dialog_ != nullptr;
    return dialog_ != nullptr;
}

bool Driver::Ended() const { return dialog_ && dialog_->ended; }
INT_PTR Driver::Result() const { return dialog_ ? dialog_->result : 0; }

HWND Driver::Control(int id) const { return dialog_ ? GetDlgItem(dialog_, id) : nullptr; }

void Driver::Click(int id) { layer::UserClick(Control(id)); }
void Driver::Focus(int id) { layer::UserFocus(Control(id)); }
void Driver::Key(layer::Key key, bool shift) { layer::UserKey(dialog_, key, shift); }
void Driver::PickRow(int listId, int row) { layer::UserSelectRow(Control(listId), row); }
void Driver::CloseBox() { layer::UserClose(dialog_); }

void Driver::Type(const std::string &ansi) {
    HWND focus = dialog_ ? dialog_->focus : nullptr;
    if (focus && focus->kind == ControlKind::Edit)
        layer::UserEditText(focus, focus->text + ansi);
}

void Driver::SetText(int editId, const std::string &ansi) {
    HWND edit = Control(editId);
    layer::UserFocus(edit);
    if (dialog_ && dialog_->focus == edit)
        layer::UserEditText(edit, ansi);
}

std::string Driver::Title() const { return dialog_ ? dialog_->text : std::string(); }

std::string Driver::Text(int id) const {
    HWND c = Control(id);
    return c ? c->text : std::string();
}

std::vector<std::string> Driver::Rows(int id) const {
    HWND c = Control(id);
    return c ? c->rows : std::vector<std::string>();
}

int Driver::Selection(int id) const {
    HWND c = Control(id);
    return c ? c->curSel : -1;
}

int Driver::TopIndex(int id) const {
    HWND c = Control(id);
    return c ? c->topIndex : 0;
}

bool Driver::Enabled(int id) const {
    HWND c = Control(id);
    return c && c->enabled;
}

int Driver::FocusId() const { return dialog_ && dialog_->focus ? dialog_->focus->id : 0; }

int Driver::Paints(int id) const {
    auto it = paints_.find(id);
    return it == paints_.end() ? 0 : it->second;
}

bool Driver::Create(HWND dialog) {
    dialog_ = dialog;
    openedHere_ = false;
    paints_.clear();
    return true;
}

void Driver::RunModal(HWND dialog) {
    while (!dialog->ended && !steps_.empty()) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(*this);
    }
    if (!dialog->ended)
        EndDialog(dialog, ranOutResult);
}

void Driver::Destroy(HWND dialog) {
    if (dialog == dialog_)
        dialog_ = nullptr;
}

void Driver::Changed(HWND window, layer::Change what) {
    if (window->kind == ControlKind::ListBox && what == layer::Change::Rows)
        ++paints_[window->id];
}

int Driver::MessageBox(HWND owner, const std::string &text, const std::string &caption, UINT type) {
    bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    int answer = yesNo ? ((type & MB_DEFMASK) == MB_DEFBUTTON2 ? IDNO : IDYES) : IDOK;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
    }
    boxes_.push_back({text, caption, type, owner, answer});
    return answer;
}

bool Driver::ChooseFile(const layer::FileRequest &request, std::string &path) {
    fileRequests_.push_back(request);
    if (fileAnswers_.empty())
        return false;
    auto [chosen, name] = fileAnswers_.front();
    fileAnswers_.pop_front();
    path = name;
    return chosen;
}

} // namespace headless
