#pragma once

#include <QObject>
#include <QString>

namespace velorin::conference {

// What the conference observes about itself, beyond its participants' states, for the
// application to tell the user. Emitted on whatever thread observed it (the media engine's, the
// signalling's, the GUI thread): receivers that live on the GUI thread get it queued.
class conference_notices : public QObject {
    Q_OBJECT
public:
    static conference_notices* instance();

signals:
    // The media engine was made (state 1) or could not be (state 0).
    void engine_initialized(int state);
    // The local camera or screen capture started.
    void local_video_ready();
    // This program's own video could not be decoded.
    void video_decode_failed();
    // The media engine gave the connection up.
    void connection_lost();
    // The media engine's connection was interrupted; it tries again (media type 0: all media).
    void connection_interrupted(int mediaType, QString detail);
    // The conference's own window was minimised: its videos are not drawn.
    void video_window_minimized();

private:
    conference_notices() = default;
};

}  // namespace velorin::conference
