// Runs a fuzz harness over its seeds once each, without libFuzzer: the
// arguments name seed files or folders of them; libFuzzer's own flags are
// taken as they come, and -max_len cuts each seed as libFuzzer would.
// Prints how many inputs ran; a harness that aborts fails the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

std::vector<std::filesystem::path> SeedFiles(const std::filesystem::path &where)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(where)) {
        for (const auto &entry : std::filesystem::directory_iterator(where))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(where);
    }
    return files;
}

bool RunSeed(const std::filesystem::path &file, size_t maxLen)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read the seed %s\n", file.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (maxLen > 0 && bytes.size() > maxLen)
        bytes.resize(maxLen);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const std::string maxLenFlag = "-max_len=";
    size_t maxLen = 0;
    std::vector<std::filesystem::path> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(maxLenFlag, 0) == 0)
            maxLen = size_t(std::strtoull(arg.c_str() + maxLenFlag.size(), nullptr, 10));
        else if (arg.rfind('-', 0) != 0)
            for (const auto &file : SeedFiles(arg))
                seeds.push_back(file);
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s [-max_len=N] SEED_FILE_OR_FOLDER...: no seeds found\n", argv[0]);
        return 2;
    }
    for (const auto &seed : seeds)
        if (!RunSeed(seed, maxLen))
            return 1;
    std::printf("%zu seeds ran\n", seeds.size());
    return 0;
}
