/*
 * Plays a live stream end to end on the local machine. An nginx child process takes the RTMP
 * stream that a GStreamer pipeline publishes, and the rtmp_pull under test fetches it by the same
 * URL. The server has to accept connections before the publisher or the pull starts. The outcome
 * is read from recorded Qt messages, so the recorder has to exist before the pull starts.
 */
#include "app/app_fixture.h"
#include "conference/gst/gst_runtime.h"
#include "conference/rtmp_pull.h"
#include "support/qt_message_recorder.h"
#include "support/temp_dir.h"

#include <QProcess>
#include <QTcpSocket>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using velorin::conference::rtmp_pull;

constexpr const char* kRtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// nginx with its RTMP module as the test's RTMP server: one live application on 127.0.0.1.
class rtmp_server {
public:
    rtmp_server() : m_port(VLTest::free_port()) {
        // With the daemon and the master process off, nginx stays one foreground process, so
        // m_nginx is the server itself and terminate() reaches it.
        const std::string config = "load_module " + std::string(kRtmpModule) +
                                   ";\n"
                                   "daemon off;\nmaster_process off;\n"
                                   "pid " +
                                   m_dir.file("nginx.pid") +
                                   ";\n"
                                   "events {}\n"
                                   "rtmp { server { listen 127.0.0.1:" +
                                   std::to_string(m_port) + "; application live { live on; } } }\n";
        VLTest::writeFile(m_dir.file("nginx.conf"), config);
        m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        m_nginx.start("nginx", {"-p", QString::fromStdString(m_dir.path()), "-c",
                                QString::fromStdString(m_dir.file("nginx.conf")), "-e",
                                QString::fromStdString(m_dir.file("error.log"))});
    }
    ~rtmp_server() {
        // Asks nginx to quit and kills it after 5 s; the last wait collects a killed process
        // before the QProcess is destroyed.
        m_nginx.terminate();
        if (!m_nginx.waitForFinished(5000)) m_nginx.kill();
        m_nginx.waitForFinished(5000);
    }

    bool listening() {
        // start() returns before nginx has bound its port, so each try connects a fresh socket,
        // waiting up to 200 ms.
        return VLTest::wait_until([&] {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", m_port);
            return probe.waitForConnected(200);
        });
    }
    std::string url(const std::string& stream) const {
        return "rtmp://127.0.0.1:" + std::to_string(m_port) + "/live/" + stream;
    }

private:
    VLTest::TempDir m_dir;
    quint16 m_port;
    // Declared after m_dir, so it is destroyed first, while the folder with the configuration and
    // the log still exists.
    QProcess m_nginx;
};

// A 320 x 240 test picture, H.264 in FLV, published as the stream.
class publisher {
public:
    explicit publisher(const std::string& url) {
        GError* error = nullptr;
        m_pipeline = gst_parse_launch(
            "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=15/1 ! "
            "videoconvert ! openh264enc ! h264parse ! flvmux streamable=true ! rtmp2sink name=sink",
            &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        // The lookup returns a reference of its own, dropped below. Setting the URL as a property
        // keeps it out of the launch text, where it would need quoting.
        GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
        g_object_set(sink, "location", url.c_str(), nullptr);
        gst_object_unref(sink);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    ~publisher() {
        // A pipeline has to be back in the NULL state before its last reference goes.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }

private:
    GstElement* m_pipeline = nullptr;
};

TEST(RtmpPull, PublishedStreamPlaysThroughThePlayer) {
    ASSERT_TRUE(velorin::conference::gst::ensure_gstreamer());
    rtmp_server server;
    ASSERT_TRUE(server.listening());
    rtmp_pull pull("");
    VLTest::QtMessageRecorder messages;
    publisher stream(server.url("board"));
    pull.start(server.url("board"));
    auto seen = [&](const std::string& text) {
        const auto all = messages.messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& message) {
            return message.find(text) != std::string::npos;
        });
    };
    // The size text is matched exactly, missing spaces included: 320 bytes a row for brightness
    // and 320 / 2 = 160 for each colour plane. A timeout doesn't end the test, so stop() still
    // runs.
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            return seen("rtmp play ok") &&
                   seen(
                       "yuv call back width = 320 height = 240stridey = 320 strideu = 160"
                       "stridev = 160");
        },
        20000));
    pull.stop();
}

}  // namespace
