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

// Drops every pending fault and sets the call counts to zero.
void ClearFileFaults();

// Calls of op since the last ClearFileFaults.
int FileOpCalls(FileOp op);

// File and find handles open now.
int OpenFileHandles();

} // namespace layer
