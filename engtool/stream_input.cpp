// Reading a stream whole up to a limit, and loading ENG bytes that came that
// way.
#include "stream_input.h"

#include "eng_file.h"
#include "entry_table.h"

StreamRead ReadStream(FILE *in, size_t limit, std::string *bytes)
{
    // Reads 64 KiB chunks until end of file or error.
    bytes->clear();
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) {
        // Compared with the room left. For example, with limit 100, 90 bytes held and 20 arriving,
        // 10 are appended and TooLarge is returned.
        if (got > limit - bytes->size()) {
            bytes->append(chunk, limit - bytes->size());
            return StreamRead::TooLarge;
        }
        bytes->append(chunk, got);
    }
    // A short read is either end of file or an error; ferror tells them apart.
    return ferror(in) ? StreamRead::Failed : StreamRead::Read;
}

std::string LimitText(size_t limit)
{
    if (limit % (1024 * 1024) == 0)
        return "more than " + std::to_string(limit / (1024 * 1024)) + " MiB";
    return "more than " + std::to_string(limit) + " bytes";
}

bool LoadEngBytes(const std::string &bytes)
{
    EntryTable::Clear();
    if (ReadEngImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), bytes.size()))
        return true;
    // Cleared again so a refused image leaves no partial entries behind.
    EntryTable::Clear();
    return false;
}
