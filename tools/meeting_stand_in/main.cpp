// A local stand-in of the meeting service for tests and demo runs: the "/websocket" endpoint, the
// board server's REST calls, the file server, and the conference's signalling ("/signalling") and
// media relay (UDP) on 127.0.0.1. Prints "port N" once it listens,
// then takes one JSON control command per line on stdin and answers each with one JSON line on
// stdout.
//
// Like the board server it keeps each topic's pages and actions and gives a participant who joins
// (again) the page shown with everything on it; with --bare-relay it only relays board actions.
//
//   meeting_stand_in [--port N] [--cert chain.pem --key key.pem] [--bare-relay]
#include "stand_in_server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>

#include <cstring>
#include <future>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    unsigned short port = 0;
    std::string certificate, key;
    bool bareRelay = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bare-relay"))
            bareRelay = true;
        else if (i + 1 == argc)
            break;
        else if (!std::strcmp(argv[i], "--port"))
            port = static_cast<unsigned short>(std::stoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--cert"))
            certificate = argv[++i];
        else if (!std::strcmp(argv[i], "--key"))
            key = argv[++i];
    }

    boost::asio::io_context io;
    std::shared_ptr<boost::asio::ssl::context> tls;
    if (!certificate.empty()) {
        tls = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
        tls->use_certificate_chain_file(certificate);
        tls->use_private_key_file(key, boost::asio::ssl::context::pem);
    }
    velorin_tools::stand_in_server server(io, tls);
    if (!bareRelay) server.remember_boards();
    std::cout << "port " << server.listen(port) << std::endl;

    auto work = boost::asio::make_work_guard(io);
    std::thread network([&io] { io.run(); });

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        std::promise<nlohmann::json> answer;
        const auto command = nlohmann::json::parse(line, nullptr, false);
        boost::asio::post(io, [&] {
            answer.set_value(command.is_object() ? server.control(command)
                                                 : nlohmann::json{{"ok", false}});
        });
        std::cout << answer.get_future().get().dump(-1, ' ', false,
                                                    nlohmann::json::error_handler_t::replace)
                  << std::endl;
    }
    io.stop();
    network.join();
    return 0;
}
