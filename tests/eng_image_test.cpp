// The image of the table (what engtool writes to stdout) is the file the
// save writes, refused where the save refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "eng_file.h"
#include "eng_image.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "test_files.h"

using testentries::SetTable;
using Texts = std::vector<std::string>;

namespace {

class EngImageTest : public ::testing::Test {
protected:
    testfiles::TempDir dir;

    // Clearing the shared table before and after each test keeps entries from leaking between
    // tests.
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override { EntryTable::Clear(); }
};

TEST_F(EngImageTest, MatchesWhatTheSaveWrites)
{
    struct Case {
        const char *what;
        Texts texts;
    };
    // Two entries: the second begins at 4 + length of the first + 1.
    const Case cases[] = {
        {"no entries", {}},
        {"empty and shared-looking texts", {"A", "", "BC", "A"}},
        {"every byte", testentries::EveryByte()},
        {"the last entry begins at FFFF", {std::string(0xFFFA, 'x'), "y"}},
        {"the last entry begins past FFFF", {std::string(0xFFFB, 'x'), "y"}},
        {"the last entry ends far past FFFF", {"a", std::string(0x30000, 'z')}},
        {"more entries than offsets can hold", Texts(0x8000)},
    };
    // Gives each case its own file name, such as 0.eng or 1.eng, so no save overwrites an earlier
    // case's file.
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetTable(c.texts);
        std::string path = dir.File(std::to_string(number++) + ".eng");
        SaveResult saved = SaveEngFile(path.c_str());
        // Any other save result stops the test, because only these two outcomes are compared with
        // the build.
        ASSERT_TRUE(saved == SaveResult::Saved || saved == SaveResult::TooLarge);
        unsigned char *image = nullptr;
        // Starting at 1 rather than 0 proves that a refused build sets size to 0 itself.
        size_t size = 1;
        EngImage built = BuildEngImage(&image, &size);
        // The image is built exactly when the save wrote the file.
        EXPECT_EQ(built == EngImage::Built, saved == SaveResult::Saved);
        if (built == EngImage::Built) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(image), size),
                      testfiles::ReadBytes(path).value_or("<no file>"));
        } else {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(size, 0u);
        }
        // free(nullptr) does nothing, so refused builds need no separate branch.
        free(image);
        // Neither saving nor building may alter the table.
        EXPECT_EQ(EntryTable::Count(), c.texts.size()) << "the table is not changed";
    }
}

} // namespace
