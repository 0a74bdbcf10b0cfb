#pragma once

#include <string>

namespace velorin::conference {

// Something the media engine observed about a user of the conference, by the user's account
// text (a login session identifier).
struct conference_event {
    enum code : int {
        video_off = 0,
        video_on = 1,
        mic_on = 2,
        mic_off = 3,
        loud = 4,
        quiet = 5,
        joined = 6,
        offline = 7,
        local_joined = 8,
        local_left = 9,
        connection_lost = 10,
    };

    int code = 0;
    std::string user;
};

}  // namespace velorin::conference
