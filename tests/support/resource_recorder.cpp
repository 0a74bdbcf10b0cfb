/*
 * Formats each status callback as one text line and stores it under a lock, so that one thread can
 * report while another reads copies.
 */
#include "support/resource_recorder.h"

#include <sstream>

namespace VLTest {

int ResourceRecorder::onResourceStatus(int status, int value1, float percent, int value2) {
    std::ostringstream text;
    text << status << "," << value1 << "," << percent << "," << value2;
    std::lock_guard<std::mutex> guard(m_lock);
    m_reports.push_back(text.str());
    return 0;
}

std::vector<std::string> ResourceRecorder::reports() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reports;
}

}  // namespace VLTest
