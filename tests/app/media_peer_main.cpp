// The other participant of the two-process conference test: joins the channel on the stand-in
// with its test picture as camera, prints "uid N" and "ready", then answers one command per line:
// "mute", "unmute", "leave", "volume" ("volume N"), "colour UID" ("colour R G B" or "colour
// none"), "pictures UID" ("pictures N"), "window XID" (shares that window: "sharing RESULT"),
// "events" (one "event ..." line each, then "end").
//
//   media_peer PORT ACCOUNT CHANNEL RRGGBB
#include "app/media_peer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: media_peer PORT ACCOUNT CHANNEL RRGGBB\n";
        return 2;
    }
    VLTest::media_peer peer(std::stoi(argv[1]),
                            static_cast<uint32_t>(std::stoul(argv[4], nullptr, 16)));
    if (!peer.join(argv[2], argv[3]) || peer.start_camera() != 0) {
        std::cout << "failed" << std::endl;
        return 1;
    }
    std::cout << "uid " << peer.uid() << std::endl << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "mute" || line == "unmute") {
            peer.mute(line == "mute");
            std::cout << line << "d" << std::endl;
        } else if (line == "leave") {
            peer.leave();
            std::cout << "left" << std::endl;
        } else if (line == "volume") {
            std::cout << "volume " << peer.total_volume() << std::endl;
        } else if (line.rfind("colour ", 0) == 0) {
            const auto colour = peer.colour_of(static_cast<uint32_t>(std::stoul(line.substr(7))));
            if (colour)
                std::cout << "colour " << colour->red << " " << colour->green << " " << colour->blue
                          << std::endl;
            else
                std::cout << "colour none" << std::endl;
        } else if (line.rfind("pictures ", 0) == 0) {
            std::cout << "pictures "
                      << peer.pictures_of(static_cast<uint32_t>(std::stoul(line.substr(9))))
                      << std::endl;
        } else if (line.rfind("window ", 0) == 0) {
            std::cout << "sharing " << peer.start_screen(std::stoul(line.substr(7))) << std::endl;
        } else if (line == "events") {
            for (const auto& event : peer.events()) std::cout << "event " << event << "\n";
            std::cout << "end" << std::endl;
        } else if (line == "quit") {
            break;
        }
    }
    return 0;
}
