// Inside the file functions: what their sources share, the records behind
// file handles, the last error, and each call's passage through the test hook
// of file_faults.h (file_hook.cpp in winlayer_files_faults, file_no_hook.cpp
// in winlayer_files). Used from one thread only.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

#include "file_faults.h"
#include "win_types.h"

namespace layer::files {

// The live records of one kind of handle, each a heap record with a `next`
// field, newest first; a handle is checked against them before use.
template <typename Record> class HandleList {
public:
    void Add(Record *record)
    {
        record->next = first_;
        first_ = record;
    }
    // The live record that handle is, or null for any other value.
    Record *Find(HANDLE handle) const
    {
        for (Record *record = first_; record != nullptr; record = record->next) {
            if (static_cast<void *>(record) == handle)
                return record;
        }
        return nullptr;
    }
    void Remove(Record *record)
    {
        for (Record **link = &first_; *link != nullptr; link = &(*link)->next) {
            if (*link == record) {
                *link = record->next;
                return;
            }
        }
    }
    template <typename Visit> void ForEach(Visit visit) const
    {
        for (Record *record = first_; record != nullptr; record = record->next)
            visit(record);
    }
    int Count() const
    {
        int count = 0;
        for (Record *record = first_; record != nullptr; record = record->next)
            ++count;
        return count;
    }

private:
    Record *first_ = nullptr;
};

// A handle of CreateFileA: a heap record holding a descriptor.
struct FileRecord {
    int fd;     // O_PATH for a folder
    int lockFd; // holds the sharing locks for fd, or -1
    int madeFd; // the file last made with this one as template, until the handle closes, or -1
    char *held; // a folder's name as opened, when the handle does not share deletion, or null
    FileRecord *next;
};

// The live record that handle is, or null for any other value.
FileRecord *FindFile(HANDLE handle);
// Every live file record.
const HandleList<FileRecord> &OpenFiles();
// The live record whose madeFd is the file st describes, or null.
FileRecord *FindModelOf(const struct stat &st);

// Where a name leads: a relative name inside the folder open as `at`, or,
// with AT_FDCWD, the name as the system takes it. A folder held by a handle
// that does not share deletion stays at its name, as on Windows, where it
// cannot be moved or removed while so held: every name under it is resolved
// from the held descriptor, so that no swap on its way can send a call
// elsewhere.
struct Place {
    int at;
    std::string name;
};
Place PlaceOf(const std::string &systemName);
// The folder that holds a place's name, opened for reading (to sync it or
// to read its flags); -1 with errno when it cannot be opened.
int OpenFolderOf(const Place &place);

// Handles of files and of searches open now, for OpenFileHandles.
int OpenFileRecords();
int OpenFindRecords();

// The Windows code nearest to a POSIX error.
DWORD ErrorFromErrno(int error);
// Records errno as the last error and answers false, for `return Failed();`.
bool Failed();
// Records a Windows error code and answers false.
bool Failed(DWORD error);

// open() with the flags every open of the layer takes; see file_creation.cpp.
int OpenRetrying(const Place &place, int flags, mode_t mode, bool noLinks = false);
// Opens the place as CreateFileA's creation mode asks (OPEN_EXISTING,
// CREATE_NEW or CREATE_ALWAYS), a new file with newMode; *created tells
// whether the file is new, and *truncate whether an existing one is to be
// emptied once the handle may stay. -1 with errno when it cannot be opened.
int OpenForCreation(const Place &place, int flags, DWORD creation, mode_t newMode, bool noLinks, bool *created,
                    bool *truncate);
// Whether an open that was to follow no link failed with `error` because of
// one.
bool StoppedOnLink(const Place &place, int error);

// A file without the owner's write bit counts as read-only.
DWORD Attributes(const struct stat &st);
// 100-nanosecond steps since 1601-01-01.
FILETIME FileTime(const struct timespec &time);
// A name as the system takes it: the UTF-8 form of an ANSI name, or the
// name's own bytes (system_names.h).
std::string SystemName(LPCSTR name);
// A name the system gave, as the program takes it: its ANSI form (a
// character the code page lacks becomes '?'), or its own bytes.
std::string ProgramName(const std::string &system);

// What the fault hook makes of the present call; always Normal in the
// shipped library, which has no hook.
enum class Outcome { Normal, Fail, Short };

// The hook's steps of a call: its start, whether it is to die midway (only
// WriteFile asks), and its end.
Outcome NextCall(FileOp op);
bool KillMidway();
void EndOfCall();

// One call of a file function, as the hook sees it: counted, perhaps failed,
// and perhaps the process's end, once the call has done its work.
class Call {
public:
    explicit Call(FileOp op) : outcome(NextCall(op)) {}
    ~Call() { EndOfCall(); }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    const Outcome outcome;
};

} // namespace layer::files
