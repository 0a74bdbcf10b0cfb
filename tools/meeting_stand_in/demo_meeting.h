#pragma once

#include "meeting_events.h"

#include <map>
#include <optional>
#include <string>

namespace velorin_tools {

// What the meeting service's business server would give a front-end, for demo runs: a login
// session for an account ("/Demo/session?accountId=") and the data of a board for it
// ("/Demo/board?topicId=&accountId=", the object the host command "enter_mediaboard" takes) with
// the topic's participants, the first of them its host.
// The reply body for a demo path; none for any other path.
std::optional<std::string> demo_reply(const std::string& path,
                                      const std::map<std::string, std::string>& values,
                                      const meeting_events::topic_state& topic);

}  // namespace velorin_tools
