#pragma once

#include <string>
#include <vector>

namespace VLTest {

// Every call the engine made to the application's hooks, as "name(arguments)" texts, in order.
std::vector<std::string> appNotifications();
void clearAppNotifications();

}  // namespace VLTest
