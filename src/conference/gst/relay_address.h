#pragma once

#include <mutex>
#include <string>

namespace velorin::conference::gst {

// Where the media relay of the signalling service listens for a participant's RTP: learnt by the
// signalling login, read by the engine when it joins a channel.
class relay_address {
public:
    void set(std::string host, int port) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_host = std::move(host);
        m_port = port;
    }
    // False until a login told the address.
    bool get(std::string& host, int& port) const {
        std::lock_guard<std::mutex> hold(m_lock);
        host = m_host;
        port = m_port;
        return !m_host.empty() && m_port > 0;
    }

private:
    mutable std::mutex m_lock;
    std::string m_host;
    int m_port = 0;
};

}  // namespace velorin::conference::gst
