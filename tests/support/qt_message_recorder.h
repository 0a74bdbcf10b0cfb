#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace VLTest {

// Captures the Qt debug output (where the engine's console log stream writes) while it lives.
class QtMessageRecorder {
public:
    QtMessageRecorder();
    ~QtMessageRecorder();
    QtMessageRecorder(const QtMessageRecorder&) = delete;
    QtMessageRecorder& operator=(const QtMessageRecorder&) = delete;

    std::vector<std::string> messages() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previous;
    mutable std::mutex m_lock;
    std::vector<std::string> m_messages;
};

}  // namespace VLTest
