// Links that an open asked not to follow any stops at, and what ReplaceFileA
// keeps of the file it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "file_paths.h"
#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using testfiles::Permissions;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT: a link anywhere in the name stops the open,
// and nothing is created or emptied; the walk that stands in for openat2 on
// older kernels does the same.
TEST_F(LayerFilesTest, NoLinkIsFollowedWhenTheFlagAsks)
{
    const std::string real = dir.File("real");
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(real + "/f", "data"));
    ASSERT_EQ(symlink("f", (real + "/link").c_str()), 0);
    ASSERT_EQ(symlink("real", dir.File("linkdir").c_str()), 0);
    const struct {
        const char *name;
        DWORD creation;
        bool opens;
    } cases[] = {
        {"real/f", OPEN_EXISTING, true},       {"real/link", OPEN_EXISTING, false}, {"real/link", CREATE_NEW, false},
        {"real/link", CREATE_ALWAYS, false},   {"linkdir/f", OPEN_EXISTING, false}, {"linkdir/new", CREATE_NEW, false},
        {"linkdir/new", CREATE_ALWAYS, false}, {"real/new", CREATE_NEW, true},
    };
    // Each case runs twice: through CreateFileA with FILE_FLAG_OPEN_REPARSE_POINT, then straight
    // through WalkWithoutLinks.
    for (bool walk : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (walk ? " walked" : ""));
            const std::string name = dir.File(c.name);
            bool opened;
            if (walk) {
                // CREATE_NEW maps to O_CREAT|O_EXCL, CREATE_ALWAYS to O_CREAT|O_TRUNC, and
                // OPEN_EXISTING to neither.
                int flags = O_RDWR | (c.creation == CREATE_NEW      ? O_CREAT | O_EXCL
                                      : c.creation == CREATE_ALWAYS ? O_CREAT | O_TRUNC
                                                                    : 0);
                int fd = layer::WalkWithoutLinks(name.c_str(), flags, 0600);
                opened = fd >= 0;
                if (opened) {
                    close(fd);
                } else {
                    // ELOOP marks a link. EEXIST is accepted only for CREATE_NEW, since
                    // O_CREAT|O_EXCL fails on any existing name, a link included.
                    EXPECT_TRUE(errno == ELOOP || (errno == EEXIST && c.creation == CREATE_NEW)) << errno;
                }
            } else {
                HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.creation,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
                opened = file != INVALID_HANDLE_VALUE;
                if (opened) {
                    EXPECT_TRUE(CloseHandle(file));
                } else {
                    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
                }
            }
            EXPECT_EQ(opened, c.opens);
            // The file behind "real/link" still holds "data" after every case, so CREATE_ALWAYS
            // through the link truncated nothing.
            EXPECT_EQ(ReadBytes(real + "/f"), "data");
            if (!c.opens) {
                EXPECT_EQ(Permissions(real + "/new"), -1) << "nothing created at the link's target";
            }
        }
        // Removes the file made by the "real/new" case, so the walked pass can make it again with
        // CREATE_NEW.
        unlink((real + "/new").c_str());
    }

    // Without the flag links are followed; a relative name walks from the current folder.
    HANDLE file = Open(dir.File("linkdir/link"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    int through = layer::WalkWithoutLinks("linkdir/f", O_RDONLY, 0);
    // errno is saved at once, because the next call may change it.
    int error = errno;
    // The doubled slash is an empty part of the name and must not stop the walk.
    int plain = layer::WalkWithoutLinks("real//f", O_RDONLY, 0);
    // The working folder is restored before the checks, so a failed check cannot leave it changed
    // for later tests.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(through, -1);
    EXPECT_EQ(error, ELOOP);
    EXPECT_GE(plain, 0);
    close(plain);
}

// What ReplaceFileA is to keep of a file: owner, group, mode, ACL and every
// extended attribute this process can see, values in hexadecimal.
std::string MetadataOf(const std::string &path)
{
    struct stat st;
    // lstat, so a link is described itself and not its target.
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    char line[64];
    // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
    // file type.
    snprintf(line, sizeof line, "owner %u:%u mode %04o\n", static_cast<unsigned>(st.st_uid),
             static_cast<unsigned>(st.st_gid), static_cast<unsigned>(st.st_mode & 07777));
    std::string out = line + Acl(path);
    char names[4096];
    // Names come back as consecutive zero-terminated strings. For "user.a\0user.b\0", length 14,
    // the loop takes offsets 0 and 7 and stops at 14. A failure returns -1, and the loop does not
    // run.
    ssize_t length = llistxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> sorted;
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(strlen(names + at)) + 1)
        sorted.push_back(names + at);
    // Sorted, so the order the file system lists attributes in cannot make two equal sets compare
    // unequal.
    std::sort(sorted.begin(), sorted.end());
    for (const std::string &name : sorted) {
        unsigned char value[1024];
        // If the read fails, size is -1 and the name is recorded with an empty value.
        ssize_t size = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        out += name + "=";
        for (ssize_t i = 0; i < size; ++i) {
            snprintf(line, sizeof line, "%02x", value[i]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

bool Shell(const std::string &command)
{
    // True only if the shell ran the command and it exited with status 0.
    return system(command.c_str()) == 0;
}

bool SetAttribute(const std::string &path, const char *name, const std::string &value)
{
    // Flags 0 create the attribute or replace an existing value.
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// A replacement made as a save makes it: private, under the replaced file as
// its template, holding new bytes.
bool MakeReplacement(const std::string &replaced, const std::string &replacement)
{
    HANDLE model = CreateFileA(replaced.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (model == INVALID_HANDLE_VALUE)
        return false;
    // The open model handle is passed as the template, and CREATE_NEW requires that the
    // replacement name not exist yet.
    HANDLE file = CreateFileA(replacement.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, model);
    DWORD written = 0;
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, "new", 3, &written, nullptr) && written == 3;
    ok = file != INVALID_HANDLE_VALUE && CloseHandle(file) && ok;
    return CloseHandle(model) && ok;
}

// The replaced file's metadata, the ACL and attributes too, is what the file
// at its name has after the replace; what the replacement had of its own
// (an inherited ACL, attributes) is gone.
TEST_F(LayerFilesTest, ReplaceKeepsTheReplacedFilesMetadata)
{
    const unsigned daemonGroup = 1; // the usual group `daemon`; bin is user 2
    const struct {
        const char *what;
        bool needsRoot;
        // prepare gives the replaced file, or its folder, the metadata to keep. touchReplacement
        // is optional and gives the replacement attributes of its own that must not survive.
        std::function<bool(const std::string &folder, const std::string &replaced)> prepare;
        std::function<bool(const std::string &replacement)> touchReplacement;
    } cases[] = {
        {"an ACL with a mask", true,
         [&](const std::string &, const std::string &replaced) {
             return chown(replaced.c_str(), 0, daemonGroup) == 0 && chmod(replaced.c_str(), 0640) == 0 &&
                    Shell("setfacl -m u:bin:rw '" + replaced + "'");
         },
         nullptr},
        {"a folder's default ACL, none on the file", false,
         [](const std::string &folder, const std::string &) { return Shell("setfacl -d -m u:bin:r '" + folder + "'"); },
         nullptr},
        {"user attributes", false,
         [](const std::string &, const std::string &replaced) {
             return SetAttribute(replaced, "user.kept", "one") && SetAttribute(replaced, "user.both", "replaced");
         },
         [](const std::string &replacement) {
             // user.both differs in value and user.own exists only on the replacement. Equality
             // with before therefore needs the first overwritten and the second removed.
             return SetAttribute(replacement, "user.both", "replacement") &&
                    SetAttribute(replacement, "user.own", "gone");
         }},
        {"setgid of another group", true,
         [&](const std::string &, const std::string &replaced) {
             // Setgid with a group other than root's must survive, along with the group itself.
             return chown(replaced.c_str(), 0, daemonGroup) == 0 && chmod(replaced.c_str(), 02755) == 0;
         },
         nullptr},
        {"another owner", true,
         [](const std::string &, const std::string &replaced) {
             return chown(replaced.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId) == 0 &&
                    chmod(replaced.c_str(), 0664) == 0;
         },
         nullptr},
    };
    std::string notRun;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that need the superuser are noted and skipped, so the rest still run. The skip is
        // reported once at the end.
        if (c.needsRoot && !testfiles::Privileged()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.what;
            continue;
        }
        // A fresh folder for each case, so the default ACL of one case cannot reach the next.
        testfiles::TempDir folder;
        const std::string replaced = folder.File("t.eng"), replacement = folder.File("t.eng.new");
        ASSERT_TRUE(WriteBytes(replaced, "old"));
        ASSERT_TRUE(c.prepare(folder.Path(), replaced));
        ASSERT_TRUE(MakeReplacement(replaced, replacement));
        if (c.touchReplacement) {
            ASSERT_TRUE(c.touchReplacement(replacement));
        }
        const std::string before = MetadataOf(replaced);
        // Without this difference, equal metadata after the replace would prove nothing.
        ASSERT_NE(MetadataOf(replacement), before) << "the replacement starts out different";

        EXPECT_TRUE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(MetadataOf(replaced), before);
        EXPECT_EQ(ReadBytes(replaced), "new");
        // The replacement's name is used up and no backup file is left.
        EXPECT_EQ(folder.Names(), Names({"t.eng"}));
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since only the superuser can give files to others: " << notRun;
}

// A link at either name stops the replace before anything changes.
TEST_F(LayerFilesTest, ReplaceRefusesLinks)
{
    const std::string replaced = dir.File("t.eng"), replacement = dir.File("new"), link = dir.File("link");
    ASSERT_TRUE(WriteBytes(replaced, "old"));
    ASSERT_TRUE(WriteBytes(replacement, "new"));
    ASSERT_EQ(chmod(replacement.c_str(), 0600), 0);
    const struct {
        const char *what;
        std::string linkTo, replacedName, replacementName;
    } cases[] = {
        {"replaced name is a link", replaced, link, replacement},
        {"replacement name is a link", replacement, replaced, link},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.linkTo.c_str(), link.c_str()), 0);
        // MetadataOf uses lstat, so a link's own metadata is compared, not its target's.
        const std::string replacedBefore = MetadataOf(replaced), replacementBefore = MetadataOf(replacement);
        EXPECT_FALSE(ReplaceFileA(c.replacedName.c_str(), c.replacementName.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
        EXPECT_EQ(ReadBytes(replaced), "old");
        EXPECT_EQ(ReadBytes(replacement), "new");
        EXPECT_EQ(MetadataOf(replaced), replacedBefore);
        EXPECT_EQ(MetadataOf(replacement), replacementBefore);
        struct stat st;
        // The link itself must still be there, unchanged into a file.
        EXPECT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // Removing the link lets the next case create it afresh.
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

// A file capability only a privileged process may set: the user cannot give
// it to the replacement, so the replace is refused and both files stay.
TEST_F(LayerFilesTest, ReplaceRefusesWhatItCannotGive)
{
    if (!testfiles::Privileged())
        GTEST_SKIP() << "only the superuser can put a capability on a file";
    // The folder is opened to all so the unprivileged user can create the replacement in it.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string replaced = dir.File("t.eng"), replacement = dir.File("t.eng.new");
    ASSERT_TRUE(WriteBytes(replaced, "old"));
    // The replaced file belongs to the unprivileged user, so that user may replace it, but only
    // root could have set the capability.
    ASSERT_EQ(chown(replaced.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId), 0);
    ASSERT_EQ(chmod(replaced.c_str(), 0755), 0);
    // vfs_cap_data, revision 2 (0x02000000) with the effective flag (1), then
    // the permitted and inheritable sets: CAP_NET_BIND_SERVICE permitted.
    const std::string capability = testfiles::Bytes({0x01, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(SetAttribute(replaced, "security.capability", capability)) << strerror(errno);
    const std::string before = MetadataOf(replaced);
    // The capability must show in the metadata, or the refusal below would test nothing.
    ASSERT_NE(before.find("security.capability="), std::string::npos);

    // Inside, the unprivileged user makes the replacement, and the replace must fail with
    // ERROR_ACCESS_DENIED without touching the replacement.
    testfiles::AsUnprivilegedUser([&] {
        ASSERT_TRUE(MakeReplacement(replaced, replacement));
        const std::string replacementBefore = MetadataOf(replacement);
        EXPECT_FALSE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(MetadataOf(replacement), replacementBefore);
    });
    // Back as root: the replaced file keeps its capability and old bytes, and both names remain.
    EXPECT_EQ(MetadataOf(replaced), before);
    EXPECT_EQ(ReadBytes(replaced), "old");
    EXPECT_EQ(ReadBytes(replacement), "new");
    EXPECT_EQ(dir.Names(), Names({"t.eng", "t.eng.new"}));
}

} // namespace
