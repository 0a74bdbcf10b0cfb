#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <string>

// A participant that floods a program in a meeting with strokes that never end, beside an honest
// participant drawing, both relayed as the board server relays them: each of the flooder's
// strokes holds the flooder's later ones waiting behind it.
namespace VLTest {

class StandIn;

struct WaitingFlood {
    // Both attendees were named and every message was pushed.
    bool sent = false;
    // The short red strokes the honest participant drew, each at a place of its own.
    int honestStrokes = 0;
    // The joins the program asked for meanwhile, each of which brings it the page anew.
    size_t pageRequests = 0;
};

// For that long, to the program's session, every 500 ms: a stroke of the most samples a stroke may
// have from the flooder, never ended (about half a megabyte), and a short red stroke from the
// honest participant.
// Each join the program asks for is answered as the board server answers it: the page with every
// honest stroke drawn so far.
WaitingFlood flood_beside_honest_drawer(StandIn& service, const std::string& session, int seconds);

// How many separate patches of red the area shows.
int red_patches(const QImage& screen, const QRect& area);

}  // namespace VLTest
