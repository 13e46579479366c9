// What check makes of each layout of ENG bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "text_form.h"
#include "layout_check.h"
#include "eng_file.h"
#include "eng_packer.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "test_files.h"

using testfiles::Bytes;

namespace {

// One case for check: the bytes, whether the reader should take them, whether they are in the
// packed form the editor writes, and the expected findings. Each expected string must appear
// inside the finding at the same position. An empty list skips that comparison, though a layout
// that is not packed must still report something.
struct Layout {
    const char *what;
    std::string bytes;
    bool readable, packed;
    std::vector<std::string> findings; // parts of each line, in order
};

// Two bytes, low byte first, as the offsets in the Bytes tables are written; for example, U16(6)
// gives {6, 0}.
std::string U16(size_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The bytes the editor writes for these texts.
std::string Packed(const std::vector<std::string> &texts)
{
    // Returns the placeholder text instead of bytes when PackEng yields nothing, for example for
    // texts whose packed form does not fit.
    return engtest::PackEng(texts).value_or("<does not fit>");
}

std::vector<Layout> Layouts()
{
    // 70000 bytes is more than a 16-bit offset reaches. It serves a packed file whose last text
    // merely runs past 65535, and a layout whose later entries would have to begin past 65535.
    std::string big(70000, 'x');
    // The expectations take the entry count as the first offset halved. In "three entries packed",
    // offset 6 means three entries: 'A' at 6, an empty text at 8 (byte 8 is the zero) and "BC" at
    // 9. In "packed form too large", all three offsets are 6, so packing would put entry 0001 at 6
    // + 70000 + 1 = 70007.
    return {
        {"empty file", "", true, true, {}},
        {"three entries packed", Bytes({6, 0, 8, 0, 9, 0, 'A', 0, 0, 'B', 'C', 0}), true, true, {}},
        {"last text running past 65535 in a packed file", Packed({"a", big}), true, true, {}},
        {"one byte", Bytes({6}), false, false, {"the reader refuses it: a file of one byte"}},
        {"offset table past the end",
         Bytes({8, 0, 4, 0}),
         false,
         false,
         {"the reader refuses it: the offset table (4 entries, 8 bytes) runs past the end of the file (4 bytes)"}},
        {"offset past the end",
         Bytes({4, 0, 9, 0, 'A', 0}),
         false,
         false,
         {"entry 0001 begins at byte 9, at or past the end of the file (6 bytes)"}},
        {"offset at the end", Bytes({4, 0, 6, 0, 'A', 0}), false, false, {"entry 0001 begins at byte 6"}},
        {"text without its zero",
         Bytes({4, 0, 5, 0, 0, 'A'}),
         false,
         false,
         {"entry 0001: the text at byte 5 has no zero byte before the end of the file"}},
        {"no entries but bytes", Bytes({0, 0, 'A', 0}), true, false, {"no entries in 4 bytes"}},
        {"odd first offset",
         Bytes({5, 0, 7, 0, 'x', 'A', 0, 'B', 0}),
         true,
         false,
         {"the first offset, 5, is odd; the editor writes 4", "bytes 4 to 4 (1) are reached by no entry"}},
        {"out of order",
         Bytes({6, 0, 10, 0, 8, 0, 'A', 0, 'B', 0, 'C', 0}),
         true,
         false,
         {"entry 0002 begins at byte 8, before entry 0001 (byte 10): out of order"}},
        {"entries sharing bytes",
         Bytes({4, 0, 5, 0, 'A', 'B', 0}),
         true,
         false,
         {"entry 0001 shares bytes with entry 0000"}},
        {"equal offsets", Bytes({4, 0, 4, 0, 'A', 0}), true, false, {"entry 0001 shares bytes with entry 0000"}},
        {"gap between texts and after the last",
         Bytes({4, 0, 7, 0, 'A', 0, '?', 'B', 0, '?', '?'}),
         true,
         false,
         {"bytes 6 to 6 (1) are reached by no entry", "bytes 9 to 10 (2) are reached by no entry"}},
        {"text inside the offset table",
         Bytes({4, 0, 1, 0, 'A', 0}),
         true,
         false,
         {"entry 0001 begins at byte 1, inside the offset table", "entry 0001 begins at byte 1, before entry 0000"}},
        {"a merge's conflict markers left in packed entries",
         Packed({"a", "<<<<<<< ours\r\nb\r\n=======\r\nc\r\n>>>>>>> theirs", "<<<<<<< HEAD\n=======\nx\n>>>>>>> main"}),
         true,
         false,
         {"entry 0001 holds conflict markers", "entry 0002 holds conflict markers"}},
        {"packed form too large",
         U16(6) + U16(6) + U16(6) + big + Bytes({0}),
         true,
         false,
         {"the packed form does not fit in an ENG file: entry 0001 would begin at byte 70007, past 65535",
          "entry 0001 shares bytes", "entry 0002 shares bytes", "entry 0000's text runs past byte 65535",
          "entry 0001's text runs past byte 65535", "entry 0002's text runs past byte 65535"}},
    };
}

TEST(EngCheckTest, ReportsHowEachLayoutDiffersFromThePackedForm)
{
    testfiles::TempDir dir;
    std::string path = dir.File("c.eng");
    for (const Layout &layout : Layouts()) {
        // CheckImage gets a pointer and a length, so the empty file is checked with length 0.
        CheckReport report =
            CheckImage(reinterpret_cast<const unsigned char *>(layout.bytes.data()), layout.bytes.size());
        EXPECT_EQ(report.readable, layout.readable) << layout.what;
        EXPECT_EQ(report.packed, layout.packed) << layout.what;
        if (!layout.findings.empty()) {
            std::string all;
            for (const std::string &line : report.findings)
                all += "\n  " + line;
            // Stops the test at the first layout whose number of findings differs, listing all of
            // them in the message, so the position-by-position comparison never indexes past the
            // report.
            ASSERT_EQ(report.findings.size(), layout.findings.size()) << layout.what << all;
            for (size_t i = 0; i < layout.findings.size(); ++i)
                EXPECT_NE(report.findings[i].find(layout.findings[i]), std::string::npos)
                    << layout.what << ": " << report.findings[i];
        }
        if (!layout.packed) {
            EXPECT_FALSE(report.findings.empty()) << layout.what;
        }
        // The reader takes exactly what check calls readable.
        ASSERT_TRUE(testfiles::WriteBytes(path, layout.bytes));
        // LoadEngFile's result must match check's readable flag for every layout, including the
        // ones check calls readable but not packed.
        EXPECT_EQ(LoadEngFile(path.c_str()), layout.readable) << layout.what;
        // Empties the entry table the reader loaded into before the next layout is written and
        // read.
        EntryTable::Clear();
    }
}

// The fuzz corpus holds every odd layout found so far: check must agree with
// the reader on each, and whatever the reader takes must come back from its
// dump unchanged.
TEST(EngCheckTest, AgreesWithTheReaderOnTheFuzzCorpus)
{
    // Counted so the final check fails on an empty or misplaced corpus instead of passing with
    // nothing tested.
    size_t files = 0;
    for (const auto &file : std::filesystem::directory_iterator(FUZZ_CORPUS)) {
        std::string path = file.path().string();
        std::string bytes = testfiles::ReadBytes(path).value_or("");
        CheckReport report = CheckImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        // An assert, because the round trip below only makes sense when reader and check agree.
        ASSERT_EQ(LoadEngFile(path.c_str()), report.readable) << path;
        // Check calls a file packed exactly when it has no findings.
        EXPECT_EQ(report.packed, report.findings.empty()) << path;
        std::vector<std::string> loaded = testentries::Entries();
        std::string dump;
        DumpTable(dump);
        ParseError error;
        // The text dump of whatever the reader took must parse back, and the entries then must
        // equal those loaded from the bytes.
        EXPECT_TRUE(ParseDump(dump, &error)) << path << ": " << error.message;
        EXPECT_EQ(testentries::Entries(), loaded) << path;
        EntryTable::Clear();
        ++files;
    }
    // The corpus must hold more than 20 files.
    EXPECT_GT(files, 20u);
}

} // namespace
