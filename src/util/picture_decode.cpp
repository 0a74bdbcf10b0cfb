/*
 * Decodes pictures from bytes or files, at once or on a single worker thread, with limits on
 * stored bytes and on pixels checked before decoding. The "later" functions queue the same
 * decoding and pass the image back through the application's event loop, so done runs on the GUI
 * thread while the asker lives. A shared counter bounds the bytes held in the queue.
 */
#include "util/picture_decode.h"

#include "core/log/log_gate.h"
#include "util/logger.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace mardusk::velorin::util {

namespace {

// The logical screen a GIF declares, which its decoder allocates and fills whatever the size of
// its frames; empty for anything else.
QSize gif_screen(QIODevice* device) {
    // peek leaves the position alone, so the reader still starts at the first byte.
    const QByteArray head = device->peek(10);
    if (head.size() < 10 || !head.startsWith("GIF")) return {};
    const auto byte = [&](int at) { return static_cast<uint8_t>(head.at(at)); };
    // Low byte first: 0x80, 0x02 give 640.
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

bool too_large(const QSize& size) {
    // Widened first, as 65535 x 65535 overflows an int. The size of a non-GIF, -1 x -1, gives 1
    // and passes.
    return qint64(size.width()) * size.height() > kMaxPicturePixels;
}

QImage decode(QIODevice* device, const QSize& shown) {
    if (too_large(gif_screen(device))) return {};
    QImageReader reader(device);
    const QSize size = reader.size();
    if (!size.isValid() || too_large(size)) return {};
    // Only ever shrinks: 4000 x 3000 shown in 800 x 800 is decoded at 800 x 600. A very flat 5000
    // x 2 in 100 x 100 would come to a height of 0, which expandedTo raises to 1.
    if (size.width() > shown.width() || size.height() > shown.height())
        reader.setScaledSize(size.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// One worker: no more than one picture's decoding memory is held at once. Never destroyed: a
// decode under way at the end has nobody to wait for it.
QThreadPool& worker() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// Raised by the asking thread and lowered by the worker, hence atomic.
std::atomic<qint64> g_waitingBytes{0};

void run_later(QObject* context, std::function<QImage()> decode_now, picture_decoded done) {
    QPointer<QObject> asker(context);
    worker().start([asker, decode_now = std::move(decode_now), done = std::move(done)] {
        const QImage image = decode_now();
        // Checked on the GUI thread, where the asker is destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [asker, done, image] {
                // When the asker is gone the image is dropped and done is not called.
                if (asker) done(image);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

QImage decode_picture(const QByteArray& bytes, const QSize& shown) {
    if (bytes.size() > kMaxPictureBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, shown);
}

QImage load_picture(const QString& path, const QSize& shown) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return {};
    return decode(&file, shown);
}

void decode_picture_later(QByteArray bytes, const QSize& shown, QObject* context,
                          picture_decoded done) {
    const qint64 size = bytes.size();
    // Adds before comparing, so that callers on two threads cannot both take the last room; a
    // refusal gives its share back.
    if (g_waitingBytes.fetch_add(size) + size > kMaxWaitingPictureBytes) {
        g_waitingBytes -= size;
        static const auto log = logger::make("picture_decode");
        static VLCore::Log::LogGate gate;
        if (const auto note = gate.admit())
            log->warn(
                QString("a picture of %1 bytes refused: %2 bytes of pictures wait to be decoded")
                    .arg(size)
                    .arg(g_waitingBytes.load()) +
                QString::fromStdString(*note));
        // A refusal calls done before this function returns, not through the event loop, so the
        // caller must be ready for it by then.
        done(QImage());
        return;
    }
    run_later(
        context,
        [bytes = std::move(bytes), shown, size]() mutable {
            const QImage image = decode_picture(bytes, shown);
            // The worker lets go of its bytes before the counter falls, so that the room is not
            // given out early.
            bytes.clear();
            g_waitingBytes -= size;
            return image;
        },
        std::move(done));
}

void load_picture_later(const QString& path, const QSize& shown, QObject* context,
                        picture_decoded done) {
    // Not counted as waiting bytes: only the path is queued, and the file is opened when its turn
    // comes.
    run_later(
        context, [path, shown] { return load_picture(path, shown); }, std::move(done));
}

}  // namespace mardusk::velorin::util
