#include "support/qt_message_recorder.h"

#include <QString>

namespace VLTest {
namespace {

// Engine workers (the executor pool, the sync service) log from their own threads, also while
// a test's recorder goes away: the recorder is only used and replaced under this lock.
std::mutex g_recorderLock;
QtMessageRecorder* g_recorder = nullptr;

}  // namespace

QtMessageRecorder::QtMessageRecorder() {
    std::lock_guard<std::mutex> guard(g_recorderLock);
    g_recorder = this;
    m_previous = qInstallMessageHandler(&QtMessageRecorder::handle);
}

QtMessageRecorder::~QtMessageRecorder() {
    std::lock_guard<std::mutex> guard(g_recorderLock);
    qInstallMessageHandler(m_previous);
    g_recorder = nullptr;
}

std::vector<std::string> QtMessageRecorder::messages() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

void QtMessageRecorder::handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> recorderGuard(g_recorderLock);
    if (!g_recorder) return;
    std::lock_guard<std::mutex> guard(g_recorder->m_lock);
    g_recorder->m_messages.push_back(text.toStdString());
}

}  // namespace VLTest
