#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace mardusk::velorin::model {

// A pen's colour as "#AARRGGBB"; a width of -1 leaves the engine's width as it is.
struct pen_style_info {
    int kind;
    QString color;
    int width;
};

// The board's display state that tool bars and menus mirror; the board facade owns and writes it.
class whiteboard_status : public QObject {
    Q_OBJECT
public:
    explicit whiteboard_status(QObject* parent = nullptr);

    pen_style_info pen{0, "#FF000000", 2};
    pen_style_info highlighter{1, "#FF000000", 2};
    int current_page = 1;
    int page_count = 0;
    // The engine has shown a page of the board: until then the page numbers are only defaults.
    bool page_shown = false;
    int active_pen_kind = 0;
    int edit_mode = 0;
    bool single_view = false;
    QColor background;
};

}  // namespace mardusk::velorin::model
