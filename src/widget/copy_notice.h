#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace mardusk::velorin::widget {

// How long the copy button rests and the notice shows after a copy.
constexpr int kCopyNoticeMs = 2000;

// Puts the text on the clipboard and shows "已复制到剪贴板" in host just above the copy button,
// which stays disabled while the notice shows: one notice at a time.
void copy_with_notice(const QString& text, QPushButton* copyButton, QWidget* host);

}  // namespace mardusk::velorin::widget
