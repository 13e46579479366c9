// The checks of a translation's text: the characters Windows-1252 lacks, and
// backslash sequences that its msgid does not have.
#include "po_translation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepage.h"
#include "codepage_1252.h"
#include "po_entry_text.h"
#include "report.h"

namespace {

// The escapes spelt out in a text: a backslash and a character that makes it
// an escape in C and PO strings (\\, \a, \n, \x, \0, ...). A backslash before
// anything else (a path's C:\dir) is no escape and not counted.
std::vector<std::string> BackslashSequences(const std::string &text)
{
    std::vector<std::string> sequences;
    size_t at = text.find('\\');
    while (at != std::string::npos && at + 1 < text.size()) {
        if (text[at + 1] == '\0' || strchr("\\abfvntr\"'?x01234567", text[at + 1]) == nullptr) {
            at = text.find('\\', at + 1);
            continue;
        }
        std::string sequence = text.substr(at, 2);
        if (std::find(sequences.begin(), sequences.end(), sequence) == sequences.end())
            sequences.push_back(sequence);
        at = text.find('\\', at + 2);
    }
    return sequences;
}

} // namespace

bool TranslationBytes(const char *msgstr, const std::string &id, const ImportRun &run, const std::string &place,
                      std::string *bytes, const Fault &fault)
{
    std::string utf8 = EntryUtf8(msgstr);
    if (run.options.fold) {
        std::vector<cp1252::Folded> folded;
        utf8 = cp1252::Fold(utf8, &folded);
        if (!folded.empty())
            Warn(place, id + ": folded " + cp1252::FoldedList(folded));
    }
    if (cp1252::FromUtf8(utf8, bytes))
        return true;
    std::string list;
    bool foldable = false;
    for (const cp1252::Missing &missing : cp1252::MissingChars(utf8)) {
        for (const cp1252::LookAlike &lookAlike : cp1252::LookAlikes())
            foldable = foldable || static_cast<long>(lookAlike.from) == missing.cp;
        list += list.empty() ? "" : ", ";
        list += "character " + std::to_string(missing.position);
        if (missing.cp < 0) {
            list += " (not UTF-8)";
            continue;
        }
        std::string shown;
        layer::AppendUtf8(shown, static_cast<char32_t>(missing.cp));
        list += " '" + shown + "' (" + cp1252::CodePointName(missing.cp) + ")";
    }
    fault(place, id + ": the msgstr holds what Windows-1252 cannot: " + list +
                     (foldable ? " (--fold takes look-alikes as their nearest character)" : ""));
    return false;
}

std::string SequencesMsgidLacks(const std::string &msgid, const std::string &msgstr)
{
    std::vector<std::string> had = BackslashSequences(msgid);
    std::string spelt, written;
    for (const std::string &sequence : BackslashSequences(msgstr)) {
        if (std::find(had.begin(), had.end(), sequence) != had.end())
            continue;
        spelt += (spelt.empty() ? "" : ", ") + sequence;
        // The PO file doubles the backslash, and a backslash escape too.
        written +=
            (written.empty() ? "" : ", ") + std::string("\\\\") + (sequence[1] == '\\' ? "\\\\" : sequence.substr(1));
    }
    return spelt.empty() ? ""
                         : spelt + " spelt out (a backslash and a character; written " + written + " in the PO file)";
}

std::string SpeltOut(const std::string &text)
{
    std::string out;
    for (char c : text) {
        const char *escape = c == '\a' ? "\\a" : c == '\b' ? "\\b" : c == '\f' ? "\\f" : c == '\v' ? "\\v" : nullptr;
        if (escape != nullptr)
            out += escape;
        else
            out += c;
    }
    return out;
}
