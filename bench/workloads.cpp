/*
 * Builds the benchmarks' input files from a fixed seed. Each workload's bytes are made in memory,
 * either by PackEng from a list of texts or by Shared as many offsets into one text. The bytes are
 * then written under the run's own folder and loaded back once, checking the entry count and the
 * summed text bytes against what the workload records. MakeWorkloads must run before W is used,
 * and it leaves the entry table empty.
 */
#include "workloads.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "eng_file.h"
#include "eng_packer.h"
#include "entry_table.h"

namespace bench {

std::string tempDir;
std::string memoryDir;

namespace {

// A xorshift step followed by a multiply. A zero state would stay zero, so the seed must be
// nonzero.
struct Rng {
    uint64_t state;
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    // Maps the next number onto low..high inclusive by remainder, so Between(8, 40) picks from 33
    // values.
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }
};

std::string RandomText(Rng &rng, size_t length)
{
    std::string text(length, '\0');
    // Bytes are 1-255 only, never 0, so strlen of a loaded text equals its length; the check in
    // MakeWorkloads relies on this.
    for (char &c : text)
        c = static_cast<char>(rng.Between(1, 255));
    return text;
}

void PutU16(std::string &bytes, size_t at, size_t value)
{
    // Little-endian: 65534 is stored as FE then FF.
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Texts packed after the offset table, as the writer lays them out.
Workload Packed(const char *name, const std::vector<std::string> &texts)
{
    Workload w;
    w.name = name;
    w.entries = texts.size();
    // PackEng gives nothing when an offset would not fit in 16 bits, and that ends the run.
    std::optional<std::string> bytes = engtest::PackEng(texts);
    if (!bytes) {
        fprintf(stderr, "%s: an offset does not fit in 16 bits\n", name);
        exit(1);
    }
    // Each text counts its length plus its terminating zero.
    for (const std::string &text : texts)
        w.entryBytes += text.size() + 1;
    w.bytes = *bytes;
    return w;
}

// n offsets right behind the table, cycling over `starts` bytes of one text.
Workload Shared(const char *name, size_t n, size_t starts, const std::string &text)
{
    Workload w;
    w.name = name;
    w.entries = n;
    w.bytes.assign(2 * n, '\0');
    for (size_t k = 0; k < n; ++k) {
        // Offsets start right after the 2n-byte table and cycle through the first `starts` bytes.
        // Each entry runs from there to the text's one zero, so it counts the rest of the text
        // plus one. For read-max, with a 2,047-byte text, offsets 65534 and 65535 alternate,
        // counting 2,048 and 2,047 bytes.
        size_t skip = k % starts;
        PutU16(w.bytes, 2 * k, 2 * n + skip);
        w.entryBytes += text.size() - skip + 1;
    }
    w.bytes += text;
    w.bytes += '\0';
    return w;
}

std::vector<std::string> EmptyButLast(size_t n, const std::string &last)
{
    // n must be at least 1 for back(); all texts are empty except the last.
    std::vector<std::string> texts(n);
    texts.back() = last;
    return texts;
}

std::string MakeDir(const std::string &parent)
{
    std::string pattern = parent + "/eng_bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // An empty string marks a failure.
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}
std::map<std::string, Workload> workloads;

} // namespace

const Workload &W(const std::string &name)
{
    // at() throws std::out_of_range for a name MakeWorkloads did not make.
    return workloads.at(name);
}

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // The file is closed even after a short write. The result is true only if every byte was
    // written and the close succeeded.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string ReadFileBytes(const std::string &path)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty string as an empty file.
    if (f == nullptr)
        return bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    fclose(f);
    return bytes;
}

void MakeWorkloads()
{
    const char *tmp = getenv("TMPDIR");
    tempDir = MakeDir(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    if (tempDir.empty()) {
        perror("mkdtemp");
        exit(1);
    }
    // A failure here is not fatal; memoryDir simply stays empty.
    memoryDir = MakeDir("/dev/shm");

    Rng rng{0x9E3779B97F4A7C15ULL};
    std::vector<std::string> typical(2000);
    for (std::string &t : typical)
        t = RandomText(rng, static_cast<size_t>(rng.Between(8, 40)));
    std::string text24 = RandomText(rng, 24);
    std::vector<std::string> textMax;
    for (size_t offset = 0; offset <= 0xFFFF;) {
        textMax.push_back(RandomText(rng, static_cast<size_t>(rng.Between(8, 40))));
        // Computes where the next text would begin if one more entry were added: a table of size +
        // 1 two-byte offsets, then every text so far with its zero. The loop stops once that
        // passes 65535, so each text kept begins at or below 65535.
        offset = 2 * (textMax.size() + 1);
        for (const std::string &t : textMax)
            offset += t.size() + 1;
    }
    std::vector<Workload> all = {
        Packed("typical", typical),
        Packed("save-max", EmptyButLast(21845, text24)),
        Packed("save-1k", EmptyButLast(1024, text24)),
        Packed("text-max", textMax),
        Shared("read-max", 32767, 2, RandomText(rng, 2047)),
        Shared("grow-1k", 1024, 1, text24),
        Shared("grow-32k", 32767, 1, text24),
    };
    for (Workload &w : all) {
        w.path = tempDir + "/" + w.name + ".eng";
        // Each file is written, loaded with the real reader and checked against the recorded
        // count. The loop below then sums the loaded texts, so a wrong offset or length also ends
        // the run.
        bool ok = WriteFileBytes(w.path, w.bytes) && LoadEngFile(w.path.c_str()) && EntryTable::Count() == w.entries;
        size_t loaded = 0;
        for (size_t k = 0; ok && k < w.entries; ++k)
            loaded += strlen(EntryTable::At(k)) + 1;
        if (!ok || loaded != w.entryBytes) {
            fprintf(stderr, "%s: cannot make or load %s\n", w.name, w.path.c_str());
            exit(1);
        }
        // Empties the table, so the next workload's check starts from nothing.
        EntryTable::Clear();
        workloads[w.name] = w;
    }
}

} // namespace bench
