#pragma once

namespace VLIO {

// Session events for the application: errors (on the connection's thread) and registration
// (on the receive thread).
class VelorinNetworkInterface {
public:
    using ErrorCallback = void (*)(const char* text, int status);
    using PlainCallback = void (*)();

    static VelorinNetworkInterface& instance();
    virtual ~VelorinNetworkInterface() = default;

    static void setSessionErrorCallback(ErrorCallback callback);
    // Every connection of the callback; a report already under way still completes.
    static void clearSessionErrorCallback(ErrorCallback callback);
    static void setRegisteredCallback(PlainCallback callback);
    // The session never raises the spare signals; they exist to be connected.
    static void setSpareCallback1(PlainCallback callback);
    static void setSpareCallback2(PlainCallback callback);
    // A ping on an open connection; nothing otherwise.
    static void sendEmptyMessage();
};

}  // namespace VLIO
