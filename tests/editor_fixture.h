// The editor's dialog opened in the headless backend, with a temporary folder
// for the files it loads and saves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor.h"
#include "eng_packer.h"
#include "entry_helpers.h"
#include "file_faults.h"
#include "headless_driver.h"
#include "resource.h"
#include "template_ids.h"
#include "test_files.h"

// The bytes of an ENG file holding the texts, packed as the editor writes them.
inline std::string EngBytes(const std::vector<std::string> &texts)
{
    return engtest::PackEng(texts).value();
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        CurrentPath[0] = '\0';
        layer::ClearFileFaults();
        ASSERT_TRUE(ui.Open(EditorDialogProc));
    }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EntryTable::Clear();
    }

    // Writes the bytes to a file and loads it through "Load...".
    std::string Load(const std::string &bytes, const std::string &name = "strings.eng")
    {
        std::string path = dir.File(name);
        EXPECT_TRUE(testfiles::WriteBytes(path, bytes));
        ui.AnswerFileDialog(path);
        ui.Click(IDC_LOAD);
        return path;
    }

    std::string Status() const { return ui.Text(IDC_STATUS); }
    std::string EditText() const { return ui.Text(IDC_ENTRY_TEXT); }
    size_t BoxCount() const { return ui.MessageBoxes().size(); }
    // The template's tab stops that are enabled now, in template order: the
    // ones Tab walks.
    std::vector<int> EnabledTabStops() const
    {
        std::vector<int> stops;
        for (int id : testtemplate::TabStops())
            if (ui.Enabled(id))
                stops.push_back(id);
        return stops;
    }
    const headless::MessageBoxRecord &LastBox() const { return ui.MessageBoxes().back(); }

    headless::Driver ui;
    testfiles::TempDir dir;
};
