// Chat messages as the meeting session delivers them, one after another to one chat panel that
// lives through the whole run, so that long runs pass the list's limit: the input holds them
// separated by the record separator (0x1E). Each goes through the message reader and the
// panel's model (the first at once, the others in the batch, as messages that come within the
// batching time); then the delegate sizes and draws the newest row. The panel is closed after
// each input, as by a user who does not read: nothing is drawn on the screen. The panel keeps
// what it was given, so libFuzzer's leak check after each input is left off for this target;
// the sanitizer's check at the end of the run still covers it.
#include "fuzz_app.h"

#include "view/chatpanel.h"

#include <QImage>
#include <QListView>
#include <QPainter>

#include <cstdint>

namespace view = mardusk::velorin::view;

namespace {

view::chatpanel* g_panel = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    g_panel = new view::chatpanel(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    // The panel reads every message through the message reader first.
    for (const QString& text : input.split(QChar(0x1e))) g_panel->chatmsg_received(text);
    g_panel->close_panel();
    settleFuzzApplication();
    auto* list = g_panel->findChild<QListView*>();
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    if (!last.isValid()) return 0;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, view::chatpanel::kWidth, 40);
    const QSize hint = list->itemDelegate()->sizeHint(option, last);
    QImage canvas(view::chatpanel::kWidth, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    option.rect.setSize(hint.boundedTo(canvas.size()));
    list->itemDelegate()->paint(&painter, option, last);
    return 0;
}
