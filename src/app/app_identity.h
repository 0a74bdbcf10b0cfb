#pragma once

namespace mardusk::velorin::app {

constexpr char kAppName[] = "维洛";
// The title of every top-level window of the shell and of its message boxes: the name.
constexpr const char* kAppTitle = kAppName;
constexpr char kAppVersion[] = "3.0.19016";
constexpr char kCompanyName[] = "mardusk";
constexpr char kFontFamily[] = "微软雅黑";
constexpr int kFontPointSize = 10;
// The language of every text the program shows, Qt's own dialogs and menus included.
constexpr char kAppLocale[] = "zh_CN";

}  // namespace mardusk::velorin::app
