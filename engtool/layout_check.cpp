// engtool check's look at an image: where the reader would refuse it, and
// else every way its layout differs from the packed form.
#include "layout_check.h"

#include <algorithm>
#include <map>

#include "eng_layout.h"
#include "entry_id.h"
#include "table_merge.h"

namespace {

std::string Number(uint64_t n)
{
    return std::to_string(n);
}

CheckReport Refused(std::string why)
{
    CheckReport report;
    report.readable = false;
    report.findings.push_back("the reader refuses it: " + why);
    return report;
}

struct Text {
    size_t begin; // its first byte
    size_t zero;  // the zero byte that ends it
    size_t k;
};

// Why the reader refuses the file, from the walk's result; empty when it reads it.
std::string RefusalOf(const EngWalk &walk, size_t size)
{
    size_t n = walk.entries;
    switch (walk.layout) {
    case EngLayout::OneByte:
        return "a file of one byte has no room for an offset";
    case EngLayout::TableTooLong:
        return "the offset table (" + Number(n) + " entries, " + Number(2 * n) +
               " bytes) runs past the end of the file (" + Number(size) + " bytes)";
    case EngLayout::OffsetPastEnd:
        return EntryName(walk.entry) + " begins at byte " + Number(walk.offset) + ", at or past the end of the file (" +
               Number(size) + " bytes)";
    case EngLayout::NoZero:
        return EntryName(walk.entry) + ": the text at byte " + Number(walk.offset) +
               " has no zero byte before the end of the file";
    case EngLayout::Read:
    case EngLayout::Stopped: // never: every visit goes on
        break;
    }
    return "";
}

// Whether the texts stand where the editor would put them; says where the
// packed form would not fit.
bool IsPacked(const std::vector<Text> &texts, size_t first, size_t size, std::vector<std::string> &out)
{
    bool packed = (first & 1) == 0;
    bool fits = true;
    uint64_t end = WalkPacked(
        texts.size(), [&texts](size_t k) { return texts[k].zero - texts[k].begin; },
        [&](size_t k, uint64_t packedAt) {
            if (packedAt > kMaxOffset && fits) {
                out.push_back("the packed form does not fit in an ENG file: " + EntryName(k) + " would begin at byte " +
                              Number(packedAt) + ", past " + Number(kMaxOffset));
                fits = false;
            }
            packed = packed && texts[k].begin == packedAt;
            return true;
        });
    return packed && end == size;
}

// Texts inside the offset table, out of order, or sharing bytes.
void DescribeOrder(const std::vector<Text> &texts, std::vector<std::string> &out)
{
    size_t n = texts.size();
    for (size_t k = 0; k < n; ++k) {
        if (texts[k].begin < 2 * n)
            out.push_back(EntryName(k) + " begins at byte " + Number(texts[k].begin) + ", inside the offset table");
        if (k > 0 && texts[k].begin < texts[k - 1].begin)
            out.push_back(EntryName(k) + " begins at byte " + Number(texts[k].begin) + ", before " + EntryName(k - 1) +
                          " (byte " + Number(texts[k - 1].begin) + "): out of order");
    }
    // A text runs to the first zero after its start, so two texts share bytes
    // exactly when they end at the same zero.
    std::map<size_t, size_t> ownerOfZero;
    for (size_t k = 0; k < n; ++k) {
        auto [it, fresh] = ownerOfZero.emplace(texts[k].zero, k);
        if (!fresh)
            out.push_back(EntryName(k) + " shares bytes with " + EntryName(it->second));
    }
}

// Bytes behind the offset table that no text covers.
void DescribeGaps(const std::vector<Text> &texts, size_t size, std::vector<std::string> &out)
{
    std::vector<Text> byStart = texts;
    std::sort(byStart.begin(), byStart.end(), [](const Text &a, const Text &b) { return a.begin < b.begin; });
    size_t covered = 2 * texts.size(); // bytes below this are reached
    for (const Text &t : byStart) {
        if (t.begin > covered)
            out.push_back("bytes " + Number(covered) + " to " + Number(t.begin - 1) + " (" + Number(t.begin - covered) +
                          ") are reached by no entry");
        covered = std::max(covered, t.zero + 1);
    }
    if (covered < size)
        out.push_back("bytes " + Number(covered) + " to " + Number(size - 1) + " (" + Number(size - covered) +
                      ") are reached by no entry");
}

} // namespace

CheckReport CheckImage(const unsigned char *image, size_t size)
{
    CheckReport report;
    if (size == 0) {
        report.packed = true;
        return report;
    }
    std::vector<Text> texts;
    EngWalk walk = WalkEngImage(image, size, [&texts](size_t k, size_t begin, size_t zero) {
        texts.push_back({begin, zero, k});
        return true;
    });
    std::string refusal = RefusalOf(walk, size);
    if (!refusal.empty())
        return Refused(refusal);
    size_t n = walk.entries;
    size_t first = EngU16(image);
    report.entries = n;
    std::vector<std::string> &out = report.findings;

    if (n == 0) {
        out.push_back("no entries in " + Number(size) + " bytes; the editor writes an empty table as an empty file");
        return report;
    }
    if (first & 1)
        out.push_back("the first offset, " + Number(first) + ", is odd; the editor writes " + Number(2 * n));
    bool packed = IsPacked(texts, first, size, out);
    DescribeOrder(texts, out);
    DescribeGaps(texts, size, out);
    if (!packed) {
        for (size_t k = 0; k < n; ++k)
            if (texts[k].zero > kMaxOffset)
                out.push_back(EntryName(k) + "'s text runs past byte " + Number(kMaxOffset) + " (its zero is at byte " +
                              Number(texts[k].zero) + ")");
    }
    if (!packed && out.empty())
        out.push_back("the bytes differ from the packed form");
    // A merge that left both sides of an entry in it: the file is not done.
    for (size_t k = 0; k < n; ++k) {
        std::string text(reinterpret_cast<const char *>(image) + texts[k].begin, texts[k].zero - texts[k].begin);
        if (HasConflictMarkers(text)) {
            out.push_back(EntryName(k) + " holds conflict markers: a merge left both sides in it; keep one text");
            packed = false;
        }
    }
    report.packed = packed;
    return report;
}
