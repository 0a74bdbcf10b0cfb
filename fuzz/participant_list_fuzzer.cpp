// Participant lists as the engine hands them over from the meeting session (attendees and
// invitees, JSON text), through the engine hooks into the room of the board service: known
// accounts (two of them, one in other letter case) change, unknown ones join.
#include "fuzz_app.h"

#include "io/app_notify.h"
#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"

#include <cstdint>
#include <string>

using mardusk::velorin::service::mediaboardsvc;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* board = mediaboardsvc::instance();
    board->reset_room();
    for (const char* known : {"u1", "U2"})
        board->current_room()->add_user(
            mardusk::velorin::model::user::from_json({{"accountId", known}, {"nickName", known}}));
    const std::string list(reinterpret_cast<const char*>(data), size);
    notify_attendees(list);
    notify_invitees(list);
    settleFuzzApplication();
    return 0;
}
