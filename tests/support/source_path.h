#pragma once

#include <string>

namespace VLTest {

// A file of the checkout, e.g. sourcePath("config/localInputChain.json").
std::string sourcePath(const std::string& relative);

}  // namespace VLTest
