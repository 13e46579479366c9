// The fixture of the layer's file-function tests: a fresh folder and file
// name per test, no fault hook left set, and no handle left open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_faults.h"
#include "test_files.h"
#include "windows_api.h"

using Names = std::vector<std::string>;

// The file's ACL as getfacl prints it, without the header or effective rights.
inline std::string Acl(const std::string &path)
{
    return testfiles::CommandOutput("getfacl -cpE '" + path + "' 2>/dev/null");
}

class LayerFilesTest : public ::testing::Test {
protected:
    void SetUp() override { layer::ClearFileFaults(); }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    HANDLE Open(const std::string &name, DWORD access, DWORD creation, HANDLE templateFile = nullptr)
    {
        return CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                           templateFile);
    }

    // Writes bytes through a new handle; false if any step fails.
    bool Put(const std::string &name, const std::string &bytes, DWORD creation)
    {
        HANDLE file = Open(name, GENERIC_WRITE, creation);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
        return CloseHandle(file) && ok;
    }

    testfiles::TempDir dir;
    std::string path = dir.File("f");
};
