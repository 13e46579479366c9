// Ownership over the stand-in layer, which knows files' owners and modes.
#include "ownership.h"

#include "ownership_layer.h"

namespace engsave {

bool OwnedByMe(HANDLE file)
{
    return layer::OwnedByUser(file);
}

bool OwnedByMeOrSuperuser(HANDLE file)
{
    return layer::OwnedByUser(file) || layer::OwnedBySuperuser(file);
}

bool IsPrivateFolder(HANDLE folder)
{
    return layer::PrivateToUser(folder);
}

bool MakePrivateFolder(const char *path)
{
    return layer::CreatePrivateDirectoryA(path) || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace engsave
