// Test hook of the file functions: makes a chosen call fail and counts calls.
// The functions exist only in winlayer_files_faults (LAYER_FILE_FAULTS=1).
#pragma once

namespace layer {

// Every call the hook knows, with its name in test messages, written once:
// the enum, the list of all and the names below are made from it, so that an
// operation added here is in each of them.
#define LAYER_FILE_OPS(X)                                                                                              \
    X(Create, "create")             /* CreateFileA */                                                                  \
    X(Size, "size")                 /* GetFileSize */                                                                  \
    X(Read, "read")                 /* ReadFile */                                                                     \
    X(Write, "write")               /* WriteFile */                                                                    \
    X(Flush, "flush")               /* FlushFileBuffers */                                                             \
    X(Close, "close")               /* CloseHandle on a file */                                                        \
    X(Move, "move")                 /* MoveFileExA */                                                                  \
    X(Delete, "delete")             /* DeleteFileA */                                                                  \
    X(Seek, "seek")                 /* SetFilePointer */                                                               \
    X(SetEnd, "set end")            /* SetEndOfFile */                                                                 \
    X(Replace, "replace")           /* ReplaceFileA */                                                                 \
    X(FindFirst, "find first")      /* FindFirstFileA */                                                               \
    X(FindNext, "find next")        /* FindNextFileA */                                                                \
    X(MakeDirectory, "make folder") /* CreateDirectoryA */                                                             \
    X(Info, "information")          /* GetFileInformationByHandle */

#define LAYER_FILE_OP_ENUM(op, name) op,
#define LAYER_FILE_OP_ALL(op, name) FileOp::op,
#define LAYER_FILE_OP_NAME(op, name) name,

enum class FileOp { LAYER_FILE_OPS(LAYER_FILE_OP_ENUM) };

// Every operation, in the enum's order, and their names.
inline constexpr FileOp kAllFileOps[] = {LAYER_FILE_OPS(LAYER_FILE_OP_ALL)};
inline constexpr const char *kFileOpNames[] = {LAYER_FILE_OPS(LAYER_FILE_OP_NAME)};
inline constexpr int kFileOpCount = static_cast<int>(sizeof kAllFileOps / sizeof kAllFileOps[0]);

#undef LAYER_FILE_OP_ENUM
#undef LAYER_FILE_OP_ALL
#undef LAYER_FILE_OP_NAME

inline const char *FileOpName(FileOp op)
{
    return kFileOpNames[static_cast<int>(op)];
}

// The nth call of op from now (1 = the next one) fails, once, before it
// touches anything, except that a failing Write first writes half its bytes
// (as a full disk would) and a failing CloseHandle still releases the handle.
// With shortTransfer, that Read or Write instead moves half the bytes and
// succeeds. One pending fault per op; a new one replaces it.
void FailFileOp(FileOp op, int nth, bool shortTransfer = false);

// Drops every pending fault and kill and sets the call counts to zero.
void ClearFileFaults();

// Calls of op since the last ClearFileFaults.
int FileOpCalls(FileOp op);

// File and find handles open now.
int OpenFileHandles();

enum class KillPoint {
    Before, // at the call's entry, before it touches anything
    Midway, // WriteFile: once half its bytes are written; any other call as After
    After,  // once the call has done its work, just before it returns
};

// The nth call from now (1 = the next one) of any function that FileOp
// names ends the process with SIGKILL, at the point given, as a crash or a
// power cut would. One pending kill; a new one replaces it.
void KillAtFileCall(int nth, KillPoint point);

// Calls of all the functions that FileOp names since the last ClearFileFaults.
int FileCallsSoFar();

} // namespace layer
