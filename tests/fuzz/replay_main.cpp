// Runs every file of a fuzz target's corpus through the target once, in name order, the way
// the fuzzer would: the corpus (hand-made inputs, what the fuzzer kept, the inputs of every
// fault it found) becomes a test of the ordinary build. The folder is KS_FUZZ_CORPUS unless
// folders or files are named on the command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const fs::path& where) {
    std::vector<fs::path> out;
    if (fs::is_directory(where)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(where))
            if (entry.is_regular_file())
                out.push_back(entry.path());
        std::sort(out.begin(), out.end());
    } else if (fs::is_regular_file(where)) {
        out.push_back(where);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            const std::vector<fs::path> more = inputsOf(argv[i]);
            inputs.insert(inputs.end(), more.begin(), more.end());
        }
    } else {
        inputs = inputsOf(KS_FUZZ_CORPUS);
    }
    // An empty or missing corpus would pass without testing anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    for (const fs::path& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>()};
        // A failure aborts inside the target; the last name printed is the input that did it.
        std::fprintf(stderr, "%s\n", path.filename().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs passed\n", inputs.size());
    return 0;
}
