// Finding the entry a PO message is for, and saying why none when a message
// names no entry of the table or more than one.
#include "po_message_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "po_file.h"

namespace {

// "1 entry", "3 entries".
std::string Entries(size_t n)
{
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

// The entry position that a msgctxt names, or -1 when it is not a number.
long EntryOfContext(const char *context)
{
    size_t length = strlen(context);
    if (length == 0 || length > 9 || strspn(context, "0123456789") != length)
        return -1;
    return strtol(context, nullptr, 10);
}

// The entry named by "TABLE:N", translate-toolkit's msgctxt for messages with
// the same msgid; -1 when text is not of that form. xliff2po writes the
// reference once for each time it occurs ("TABLE:NTABLE:N"): the same
// reference repeated is taken as one, different ones are not.
long EntryOfLocation(const char *text, const std::string &table)
{
    std::string_view all(text);
    size_t unit = table.size() + 1;
    if (all.size() <= unit || all.compare(0, table.size(), table) != 0 || all[table.size()] != ':')
        return -1;
    while (unit < all.size() && all[unit] >= '0' && all[unit] <= '9')
        ++unit;
    if (all.size() % unit != 0)
        return -1;
    for (size_t at = unit; at < all.size(); at += unit)
        if (all.compare(at, unit, all.substr(0, unit)) != 0)
            return -1;
    return EntryOfContext(std::string(all.substr(table.size() + 1, unit - table.size() - 1)).c_str());
}

// The entry that a message without msgctxt names by its references, or -1
// after reporting why none.
long EntryOfReferences(po_message_t m, const char *msgid, size_t n, const ImportRun &run, const std::string &place,
                       const Fault &fault)
{
    std::vector<size_t> named;
    std::string others;
    for (int i = 0;; ++i) {
        po_filepos_t pos = po_message_filepos(m, i);
        if (pos == nullptr)
            break;
        const char *file = po_filepos_file(pos);
        const char *base = strrchr(file, '/');
        size_t line = po_filepos_start_line(pos);
        if ((base != nullptr ? base + 1 : file) != run.table || line == static_cast<size_t>(-1)) {
            others += (others.empty() ? "" : ", ") + std::string(file);
            continue;
        }
        if (std::find(named.begin(), named.end(), line) == named.end())
            named.push_back(line);
    }
    std::string message = "the message " + Quoted(msgid) + " has no msgctxt naming its entry";
    if (named.size() == 1 && named[0] < n)
        return static_cast<long>(named[0]);
    if (named.size() == 1)
        fault(place, message + ", and its reference " + run.table + ":" + std::to_string(named[0]) +
                         " names no entry of " + run.engArg + " (" + Entries(n) + ")");
    else if (named.size() > 1)
        fault(place, message + ", and its references name " + std::to_string(named.size()) + " entries of " +
                         run.table + "; which one it is for is not known");
    else if (!others.empty())
        fault(place, message + ", and no reference names " + run.table + " (it has " + others +
                         "); --name gives the name the references use");
    else
        fault(place, message + " or a reference " + run.table + ":ID");
    return -1;
}

} // namespace

long EntryOfMessage(po_message_t m, const char *context, const char *msgid, size_t n, const ImportRun &run,
                    const std::string &place, const Fault &fault)
{
    if (context == nullptr || *context == '\0')
        return EntryOfReferences(m, msgid, n, run, place, fault);
    long k = EntryOfContext(context);
    if (k < 0)
        k = EntryOfLocation(context, run.table);
    if (k < 0 || static_cast<size_t>(k) >= n) {
        fault(place, "entry " + OneLine(context) + ": no such entry in " + run.engArg + " (" + Entries(n) + ")");
        return -1;
    }
    return k;
}
