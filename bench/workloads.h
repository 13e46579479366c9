// The tables the benchmarks work on, made from fixed seeds (text bytes 01-FF)
// and written to a folder of the run's own:
//   typical   2,000 entries of 8-40 bytes, packed (a 5,000-entry table of
//             such texts would put offsets past 65535 and could not be saved)
//   save-max  21,845 entries, the most a saved file holds (2n + n - 1 <= 65535):
//             21,844 empty texts and a last one of 24 bytes at offset 65534
//   read-max  32,767 offsets, alternately 65534 and 65535, into one text of
//             2,047 bytes: 64 MiB of copies, the most the reader accepts
//   grow-1k / grow-32k   1,024 / 32,767 offsets to one 24-byte text
//   save-1k   1,024 entries shaped as save-max
//   text-max  texts of 8-40 bytes packed until the next would begin past
//             65535: the most text a saved file holds in entries of that size
//             (engtool dump and build)
#pragma once

#include <string>

namespace bench {

struct Workload {
    const char *name;
    std::string path;
    std::string bytes; // the file
    size_t entries = 0;
    size_t entryBytes = 0; // length + 1 summed over the entries it loads as
};

extern std::string tempDir;   // the run's folder under $TMPDIR
extern std::string memoryDir; // under /dev/shm when there is one, else empty

// Makes the folders and every workload's file; ends the run when it cannot.
void MakeWorkloads();

const Workload &W(const std::string &name);

bool WriteFileBytes(const std::string &path, const std::string &bytes);
std::string ReadFileBytes(const std::string &path);

} // namespace bench
