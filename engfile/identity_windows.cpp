// Identity on Windows: the volume's serial number and the file index, which
// on NTFS carries a sequence number that a reused record never repeats.
#include "file_identity.h"

bool IdentityOf(HANDLE file, FileIdentity *identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    *identity = FileIdentity{};
    identity->volume = info.dwVolumeSerialNumber;
    identity->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}
