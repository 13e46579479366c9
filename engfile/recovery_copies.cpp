// Recovery copies: where an in-place save keeps the old bytes when they are
// not beside the file (the user's state folder, under a name made of the
// file's path or, for a file with several names, of its identity), and how
// Load finds and checks the copies that saves cut short left behind.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eng_file.h"
#include "file_identity.h"
#include "ownership.h"
#include "save_steps.h"

namespace engsave {

namespace {

const char kStateFolder[] = "Lexivane";
// The longest name a folder entry may have.
const size_t kMaxEntryName = 255;
// The most a side file's name adds: ".~", the stamp, "-", 12 digits, ".recovery".
const size_t kSideTail = 2 + 16 + 1 + 12 + 9;
// A name made of a file's identity leads with this; an escaped path never
// begins so.
const char kIdentityLead[] = "file-";

bool MakeFolder(const char *folder)
{
    return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Makes the folder and every folder on its way that is missing.
bool MakeFolders(char *folder, char separator)
{
    for (char *at = strchr(folder + 1, separator); at != nullptr; at = strchr(at + 1, separator)) {
        *at = '\0';
        bool made = at[-1] == ':' || MakeFolder(folder); // no drive of its own ("C:")
        *at = separator;
        if (!made)
            return false;
    }
    return MakeFolder(folder);
}

char SeparatorOf(const char *path)
{
    return strchr(path, '\\') != nullptr ? '\\' : '/';
}

// folder + separator + name, or false when it does not fit MAX_PATH.
bool InFolder(const char *folder, const std::string &name, char *out)
{
    size_t length = strlen(folder);
    if (length + 1 + name.size() >= MAX_PATH || name.size() > kMaxEntryName)
        return false;
    memcpy(out, folder, length);
    out[length] = SeparatorOf(folder);
    memcpy(out + length + 1, name.c_str(), name.size() + 1);
    return true;
}

// The name the copies of finalPath took before the escape of '%' (each
// separator and ':' written as '%', only the end where the whole did not fit).
bool LegacyStateCopyBase(const char *folder, const char *finalPath, char *base)
{
    const size_t kLegacyTail = 2 + 12 + 9;
    size_t folderLength = strlen(folder), pathLength = strlen(finalPath);
    if (folderLength + 1 + kLegacyTail + 1 >= MAX_PATH)
        return false;
    size_t room = std::min(MAX_PATH - 1 - folderLength - 1 - kLegacyTail, kMaxEntryName - kLegacyTail);
    std::string name(pathLength > room ? finalPath + pathLength - room : finalPath);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '%');
    return InFolder(folder, name, base);
}

uint64_t Fnv1a(const char *text)
{
    uint64_t hash = 14695981039346656037u;
    for (const char *c = text; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211u;
    return hash;
}

} // namespace

bool IsDiskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

HANDLE HoldStateFolder(char *folder, bool make, NoCopyBecause *why)
{
    // Most saves find it made: its folders are made only when it is missing.
    if (make) {
        HANDLE there = HoldStateFolder(folder, false, why);
        if (there != INVALID_HANDLE_VALUE || *why != NoCopyBecause::NoStateFolder)
            return there;
    }
    DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", folder, MAX_PATH);
    *why = length == 0 ? NoCopyBecause::NoStateFolder : NoCopyBecause::PathTooLong;
    if (length == 0 || length >= MAX_PATH - sizeof kStateFolder - 1)
        return INVALID_HANDLE_VALUE;
    const char separator = SeparatorOf(folder);
    auto failed = [why](NoCopyBecause otherwise) {
        DWORD error = GetLastError();
        *why = IsDiskFull(error)                                                ? NoCopyBecause::NoRoom
               : error == ERROR_STOPPED_ON_SYMLINK                              ? NoCopyBecause::StateIsLink
               : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NoCopyBecause::NoStateFolder
                                                                                : otherwise;
        return INVALID_HANDLE_VALUE;
    };
    // The folders on the way are the user's own choice: links there are followed.
    if (make && !MakeFolders(folder, separator))
        return failed(NoCopyBecause::CannotWrite);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE parent = CreateFileA(folder, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (parent == INVALID_HANDLE_VALUE)
        return failed(NoCopyBecause::CannotWrite);
    folder[length] = separator;
    strcpy(folder + length + 1, kStateFolder);
    if (make)
        MakePrivateFolder(folder);
    // Our own folder must be itself, not a link to another.
    HANDLE held = CreateFileA(folder, 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD error = GetLastError();
    CloseHandle(parent);
    if (held == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return failed(NoCopyBecause::CannotWrite);
    }
    if (!IsPrivateFolder(held)) {
        BY_HANDLE_FILE_INFORMATION info;
        bool link = GetFileInformationByHandle(held, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        *why = link ? NoCopyBecause::StateIsLink : NoCopyBecause::StateNotPrivate;
        CloseHandle(held);
        return INVALID_HANDLE_VALUE;
    }
    return held;
}

bool StateCopyBase(const char *folder, const char *finalPath, char *base)
{
    std::string name;
    for (const char *c = finalPath; *c != '\0'; ++c) {
        switch (*c) {
        case '%':
            name += "%25";
            break;
        case '/':
            name += "%2F";
            break;
        case '\\':
            name += "%5C";
            break;
        case ':':
            name += "%3A";
            break;
        default:
            name += *c;
        }
    }
    size_t folderLength = strlen(folder);
    if (folderLength + 1 + kSideTail + 1 >= MAX_PATH)
        return false;
    size_t room = std::min(MAX_PATH - 1 - folderLength - 1 - kSideTail, kMaxEntryName - kSideTail);
    if (name.size() > room) {
        // An escaped path always begins with "%2F" or a drive's "X%3A", never
        // with '#': a shortened name cannot be taken for a whole one.
        const size_t kHash = 1 + 16 + 1;
        if (room < kHash + 16)
            return false;
        char hash[kHash + 1];
        snprintf(hash, sizeof hash, "#%016" PRIx64 "#", Fnv1a(finalPath));
        name = hash + name.substr(name.size() - (room - kHash));
    }
    return InFolder(folder, name, base);
}

bool StateIdentityBase(const char *folder, const std::string &identityKey, char *base)
{
    return InFolder(folder, kIdentityLead + identityKey, base);
}

namespace {

// "2026-12-13 17:15:02 UTC" from a stamp, "" from none.
std::string MadeAt(const std::string &stamp)
{
    if (stamp.size() != 16)
        return "";
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
           stamp.substr(11, 2) + ":" + stamp.substr(13, 2) + " UTC";
}

struct Found {
    RecoveryCopy copy;
    std::string stamp;
    uint64_t written; // the copy's last write, to order copies of one second
};

// Whether the side file is a copy of ours: a regular file, no link, of the
// user's or the superuser's; its size and last write go to *found.
bool IsOurCopy(const FoundSideFile &side, Found *found)
{
    if (!side.plain)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE file = OpenPlainFile(side.path.c_str(), FILE_SHARE_READ | FILE_SHARE_WRITE, &info);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ours = OwnedByMeOrSuperuser(file);
    CloseHandle(file);
    if (!ours)
        return false;
    found->copy = RecoveryCopy{side.path, MadeAt(side.stamp),
                               (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
    found->stamp = side.stamp;
    found->written =
        (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    return true;
}

// Which names Collect takes: beside the file, copies of this version and of
// earlier ones share a base; in the state folder each has a base of its own.
enum class Names { Any, Stamped, Unstamped };

// Adds the copies beside base that are ours, and counts the rest.
void Collect(const char *base, Names names, std::vector<Found> *found, size_t *others)
{
    for (const FoundSideFile &side : SideFilesOf(base, SideFile::Recovery)) {
        if ((names == Names::Stamped && side.stamp.empty()) || (names == Names::Unstamped && !side.stamp.empty()))
            continue;
        if (std::any_of(found->begin(), found->end(), [&](const Found &f) { return f.copy.path == side.path; }))
            continue;
        Found one;
        if (IsOurCopy(side, &one))
            found->push_back(one);
        else
            ++*others;
    }
}

} // namespace

} // namespace engsave

RecoveryCopies RecoveryCopiesOf(const char *path)
{
    RecoveryCopies result{{}, 0};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return result;
    char finalPath[MAX_PATH];
    FileIdentity identity;
    bool known = FinalPathOf(file, finalPath);
    bool identified = IdentityOf(file, &identity);
    CloseHandle(file);
    std::vector<engsave::Found> found;
    if (known)
        engsave::Collect(finalPath, engsave::Names::Any, &found, &result.othersFiles);
    char folder[MAX_PATH], base[MAX_PATH];
    NoCopyBecause why;
    HANDLE state = engsave::HoldStateFolder(folder, false, &why);
    if (state != INVALID_HANDLE_VALUE) {
        if (known && engsave::StateCopyBase(folder, finalPath, base))
            engsave::Collect(base, engsave::Names::Stamped, &found, &result.othersFiles);
        if (known && engsave::LegacyStateCopyBase(folder, finalPath, base))
            engsave::Collect(base, engsave::Names::Unstamped, &found, &result.othersFiles);
        if (identified && engsave::StateIdentityBase(folder, IdentityKey(identity), base))
            engsave::Collect(base, engsave::Names::Stamped, &found, &result.othersFiles);
        CloseHandle(state);
    }
    // Newest first; copies whose names carry no time, from earlier versions, last.
    std::sort(found.begin(), found.end(), [](const engsave::Found &a, const engsave::Found &b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.written > b.written;
    });
    for (const engsave::Found &one : found)
        result.copies.push_back(one.copy);
    return result;
}
