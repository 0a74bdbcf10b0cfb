#include "support/qt_message_recorder.h"

#include <QString>

namespace VLTest {
namespace {

QtMessageRecorder* g_recorder = nullptr;

}  // namespace

QtMessageRecorder::QtMessageRecorder() {
    g_recorder = this;
    m_previous = qInstallMessageHandler(&QtMessageRecorder::handle);
}

QtMessageRecorder::~QtMessageRecorder() {
    qInstallMessageHandler(m_previous);
    g_recorder = nullptr;
}

std::vector<std::string> QtMessageRecorder::messages() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

void QtMessageRecorder::handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!g_recorder) return;
    std::lock_guard<std::mutex> guard(g_recorder->m_lock);
    g_recorder->m_messages.push_back(text.toStdString());
}

}  // namespace VLTest
