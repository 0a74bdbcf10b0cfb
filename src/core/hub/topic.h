#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace VLCore::DataModel {
class Page;
}

namespace VLCore {

// The joined meeting's board: its name goes on every action made here, its page is what the
// channel board shows. Shared-owned: the executor thread may still hold it while the GUI thread
// closes the meeting.
class Topic {
public:
    explicit Topic(const std::string& name) : m_name(name) {}
    virtual ~Topic() = default;

    Topic(const Topic&) = delete;
    Topic& operator=(const Topic&) = delete;

    // An empty page changes nothing (false); otherwise the channel board hears of it, outside
    // the lock.
    bool setPage(std::shared_ptr<DataModel::Page> page);
    std::shared_ptr<DataModel::Page> getPage() const;
    const std::string& getName() const { return m_name; }
    bool isOpen() const { return true; }
    // Tells the channel board, once, that the topic is going away.
    void close();

private:
    std::shared_ptr<DataModel::Page> m_page;
    const std::string m_name;
    mutable std::mutex m_mutex;
    bool m_closed = false;
};

}  // namespace VLCore
