// Test hook of the file functions: makes a chosen call fail and counts calls.
// The functions exist only in winlayer_files_faults (LAYER_FILE_FAULTS=1).
#pragma once

namespace layer {

enum class FileOp {
    Create,        // CreateFileA
    Size,          // GetFileSize
    Read,          // ReadFile
    Write,         // WriteFile
    Flush,         // FlushFileBuffers
    Close,         // CloseHandle on a file
    Move,          // MoveFileExA
    Delete,        // DeleteFileA
    Seek,          // SetFilePointer
    SetEnd,        // SetEndOfFile
    Replace,       // ReplaceFileA
    FindFirst,     // FindFirstFileA
    FindNext,      // FindNextFileA
    MakeDirectory, // CreateDirectoryA
    Info,          // GetFileInformationByHandle
};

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
