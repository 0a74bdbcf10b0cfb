#include "app/panel_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

// Qt's macro must be used outside any namespace.
static void init_panel_resources() {
    Q_INIT_RESOURCE(panels);
}

namespace VLTest {

void register_panel_art() {
    init_panel_resources();
}

bool copies(const std::function<void()>& copy, const QString& expected) {
    // Up to five copies with 300 ms each, so the copy must bear being repeated and a failure takes
    // about 1.5 seconds.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        copy();
        if (wait_until([&] { return QGuiApplication::clipboard()->text() == expected; }, 300))
            return true;
    }
    return false;
}

void run_deferred_deletes() {
    // A null receiver means every object with such an event pending in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage save_screenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VELORIN_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QImage shot = widget->grab().toImage();
    shot.save(folder + "/" + name + ".png");
    return shot;
}

// Points are counted in the widget's coordinates and scaled to the image. A widget at (20, 20) of
// 10 by 10 gives an area from 12 to 37 both ways, 676 points, compared with the one at (11, 11).
// The image must therefore reach 9 pixels beyond the widget above and to the left, and 8 on the
// other sides.
int traces_around(const QImage& shot, QWidget* shotWidget, QWidget* widget) {
    constexpr int kAround = 8;
    const QRect area = QRect(widget->mapTo(shotWidget, QPoint()), widget->size())
                           .adjusted(-kAround, -kAround, kAround, kAround);
    const qreal scale = shot.devicePixelRatio();
    const auto at = [&](int x, int y) { return shot.pixel(qRound(x * scale), qRound(y * scale)); };
    const QRgb page = at(area.left() - 1, area.top() - 1);
    int traces = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) traces += at(x, y) != page;
    return traces;
}

MessageBoxAnswer::MessageBoxAnswer(QMessageBox::StandardButton button) {
    // The box runs its own event loop; the timer finds it there. The application owns it, so a
    // poll the last test left running ends with the program.
    auto* poll = new QTimer(qApp);
    // A QPointer, because the timer may delete itself first; it then reads null and the destructor
    // has nothing to delete.
    m_poll = poll;
    QObject::connect(poll, &QTimer::timeout, [this, poll, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Read before the click, which ends the box.
        m_text = box->text();
        // A box without the wanted button is closed instead, so that its event loop still ends.
        if (box->button(button))
            box->button(button)->click();
        else
            box->close();
        // One answer serves one box. The timer is in the middle of its own signal here, so its
        // deletion is left to the event loop.
        poll->deleteLater();
    });
    poll->start(20);
    // Nobody asked: the poll ends with the test's event loop turns.
    QTimer::singleShot(5000, poll, &QObject::deleteLater);
}

MessageBoxAnswer::~MessageBoxAnswer() {
    // The poll writes the answer here: it never outlives it.
    delete m_poll.data();
}

void PanelTest::SetUp() {
    register_panel_art();
    BoardTest::SetUp();
}

QJsonObject PanelTest::room_params(int ownRole, bool permission) {
    QJsonObject params = board_params();
    params["userList"] = QJsonArray{
        QJsonObject{{"accountId", "u1"}, {"nickName", "Ann"}},
        QJsonObject{{"accountId", "u2"}, {"nickName", "Bob"}},
        QJsonObject{{"accountId", "u3"}, {"nickName", "Cid"}},
        QJsonObject{{"accountId", "u4"}, {"nickName", "Dee"}},
    };
    // toObject() gives a copy, so the changed meeting info has to be put back into the parameters.
    // Just u1 gets a role; the other three are known by name alone.
    QJsonObject info = params["meetingInfo"].toObject();
    info["onPermission"] = permission ? 1 : 0;
    info["members"] = QJsonArray{QJsonObject{{"accountId", "u1"}, {"modeRoleType", ownRole}}};
    params["meetingInfo"] = info;
    return params;
}

bool PanelTest::received(const QString& path, size_t count) {
    // The count is a minimum: further requests keep the condition true.
    return requests_to(path).size() >= count;
}

QString PanelTest::form_of(const QString& path) {
    const auto found = requests_to(path);
    return found.empty() ? QString() : found.back().body;
}

}  // namespace VLTest
