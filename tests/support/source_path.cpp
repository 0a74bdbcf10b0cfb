#include "support/source_path.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace VLTest {
namespace {

// The build writes the checkout's folder into source_dir.txt beside the test executables.
std::string sourceRoot() {
    const auto here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ifstream file(here / "source_dir.txt");
    std::string root;
    if (!std::getline(file, root) || root.empty())
        throw std::runtime_error("no source_dir.txt beside " + here.string());
    return root;
}

}  // namespace

std::string sourcePath(const std::string& relative) {
    static const std::string root = sourceRoot();
    return root + "/" + relative;
}

}  // namespace VLTest
