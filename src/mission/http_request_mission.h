#pragma once

#include "mission/base_mission.h"
#include "networking/http_request.h"

#include <string>

namespace velorin::mission {

// One GET on a mission pool's thread. Succeeds (3) whenever a reply was read, whatever its
// "state": the status callback's owner reads the reply itself.
class http_request_mission : public base_mission {
public:
    http_request_mission();
    ~http_request_mission() override;

    void execute() override;
    void fail(const std::string& text);

    http_request& request() { return m_request; }
    const http_reply& reply() const { return m_reply; }

private:
    http_request m_request;
    http_reply m_reply;
};

}  // namespace velorin::mission
