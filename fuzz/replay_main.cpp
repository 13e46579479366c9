// Runs the fuzz target once on each file named, and on each file of each
// folder named, so that ordinary builds replay the corpus. Fails when there
// is nothing to replay.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    // The paths are gathered first and sorted below, so every run replays the same inputs in the
    // same order, whatever order the folder listing gives.
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry &entry : fs::directory_iterator(argv[i], error)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        } else {
            files.emplace_back(argv[i]);
        }
        // One error_code serves both the folder test and the listing, so a folder that cannot be
        // walked stops the run before anything is replayed.
        if (error) {
            fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fprintf(stderr, "usage: %s FILE-OR-FOLDER... (no input found)\n", argv[0]);
        return 1;
    }
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that will not open or read fails the run rather than being replayed as empty
        // input.
        if (!in || in.bad()) {
            fprintf(stderr, "%s: cannot read\n", file.c_str());
            return 1;
        }
        fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
        // The targets shown abort on a mismatch, so the returned value is not checked.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    printf("replayed %zu inputs\n", files.size());
    return 0;
}
