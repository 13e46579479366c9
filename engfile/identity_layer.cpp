// Identity over the stand-in layer: device and inode, with the birth time and
// the inode generation where the file system keeps them.
#include "file_identity.h"

#include "identity_layer.h"

bool IdentityOf(HANDLE file, FileIdentity *identity)
{
    layer::FileStamp stamp;
    if (!layer::FileStampOf(file, &stamp))
        return false;
    identity->volume = stamp.device;
    identity->index = stamp.inode;
    identity->hasBirth = stamp.hasBirth;
    identity->birth = stamp.hasBirth ? stamp.birthSeconds * 1000000000 + stamp.birthNanoseconds : 0;
    identity->hasGeneration = stamp.hasGeneration;
    identity->generation = stamp.hasGeneration ? stamp.generation : 0;
    return true;
}
