#pragma once

#include "app/board_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

namespace VLTest {

// The panels' pictures in the resource tree, as the program registers them at start-up.
void register_panel_art();

// True once a copy puts the text on the clipboard. The clipboard belongs to the display, which
// test binaries running side by side share: a copy is tried again when another took it over.
bool copies(const std::function<void()>& copy, const QString& expected);

// Deletes the objects whose deleteLater ran: the tests' waits turn the loop without doing so.
void run_deferred_deletes();

// Saves what the widget shows as "screenshots/<name>.png" in the build tree and returns it.
QImage save_screenshot(QWidget* widget, const QString& name);
// How many pixels of the screenshot around the widget (8 pixels beyond it on every side) differ
// from the colour just outside that area: an empty widget should leave no trace.
int traces_around(const QImage& shot, QWidget* shotWidget, QWidget* widget);

// Answers the next modal message box with the button, keeping its text; empty when none came.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button);
    ~MessageBoxAnswer();
    MessageBoxAnswer(const MessageBoxAnswer&) = delete;
    MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;
    QString text() const { return m_text; }

private:
    QString m_text;
    QPointer<QTimer> m_poll;
};

// Board tests with the panels' pictures and a room of four: u1 ("Ann", the local user, host
// unless told otherwise) and u2 to u4 ("Bob", "Cid", "Dee"); topic "T", chat room 12,
// node "N", subject "S", permission on.
class PanelTest : public BoardTest {
protected:
    void SetUp() override;

    static QJsonObject room_params(int ownRole = 8, bool permission = true);
    // A condition to wait for: the stand-in received a request on that path.
    static bool received(const QString& path, size_t count = 1);
    // The form of the only (or last) request on that path; empty when none came.
    static QString form_of(const QString& path);
};

}  // namespace VLTest
