// Chat messages as the meeting session delivers them: the message reader, then the chat panel's
// model (the panel lives through the whole run, so long runs reach the list's limit) and the
// row's size and look as its delegate makes them. The panel is closed after each message, as by
// a user who does not read: nothing is drawn on the screen, and the list is laid out when it is
// opened, not at every message.
#include "fuzz_app.h"

#include "model/chat_message.h"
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    mardusk::velorin::model::chat_message::parse(text);
    g_panel->chatmsg_received(text);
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
