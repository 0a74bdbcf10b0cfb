#pragma once

#include "app/meet_window_fixture.h"

#include "platform/window.h"
#include "widget/commandbar.h"
#include "widget/fitting_row.h"
#include "widget/labelwidget.h"
#include "widget/meetnavigationbar.h"
#include "widget/rootwidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace VLTest {

using mardusk::velorin::widget::FittingRow;
using mardusk::velorin::widget::LabelType;
using mardusk::velorin::widget::rootwidget;

// A window size the look is held against, and the suffix of its screenshots' names.
struct LookSize {
    QSize size;
    const char* suffix;
};

// The size a window opens with and a small one.
inline auto look_sizes() {
    using mardusk::velorin::widget::MeetWindow;
    return testing::Values(LookSize{QSize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight), ""},
                           LookSize{QSize(700, 450), "_700x450"});
}
inline std::string look_size_name(const testing::TestParamInfo<LookSize>& info) {
    return std::to_string(info.param.size.width()) + "x" + std::to_string(info.param.size.height());
}

// The ratio of the lighter colour's relative luminance to the darker's, as readability measures
// it: 1 for equal colours, 21 for black on white.
inline double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The look of each layout, as pictures in the build tree's "screenshots" folder: at the size a
// window opens with, at a small one, and (under QT_SCALE_FACTOR=2, a run of its own) doubled.
class MeetWindowLookTest : public MeetWindowTest, public testing::WithParamInterface<LookSize> {
protected:
    // As the program opens its board window: the size wanted, within the screen.
    void open_look(int role, bool permission) {
        open(role, permission);
        // The board window's own minimum, not the one its bars would ask for.
        window->setMinimumSize(rootwidget::kMinimumSide, rootwidget::kMinimumSide);
        mardusk::velorin::util::resize_within_screen(window.get(), GetParam().size);
    }
    void save(const QImage& shot, const QString& name) const {
        const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(folder);
        const QString scale = shot.devicePixelRatio() > 1 ? QStringLiteral("_x2") : QString();
        shot.save(folder + "/" + name + GetParam().suffix + scale + ".png");
    }
    // What the QR code in the picture says, read as a phone's scanner reads it (zbarimg); empty
    // when it finds none.
    static QString read_qr_code(const QImage& shot) {
        QTemporaryDir folder;
        const QString path = folder.filePath("shot.png");
        if (!shot.save(path)) return {};
        QProcess reader;
        reader.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", path});
        if (!reader.waitForFinished(60000)) return {};
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }
    // Whether the view's QR code (a label named "qr_code") got its picture.
    static bool shows_qr_code(QWidget* view) {
        auto* code = view->findChild<QLabel*>("qr_code");
        return code && !code->pixmap(Qt::ReturnByValue).isNull();
    }
    QImage shoot(const char* name) {
        settle();
        const QImage shot = window->grab().toImage();
        save(shot, name);
        // However large the size wanted, the window stays within its screen.
        const QSize available = window->screen()->availableGeometry().size();
        EXPECT_LE(window->width(), available.width());
        EXPECT_LE(window->height(), available.height());
        return shot;
    }
    // The colour at a point of the window, whatever the scale it was drawn at.
    static QColor pixel(const QImage& shot, int x, int y) {
        const qreal scale = shot.devicePixelRatio();
        return shot.pixelColor(qRound(x * scale), qRound(y * scale));
    }
    static QColor pixel(const QImage& shot, QPoint at) { return pixel(shot, at.x(), at.y()); }
    // How many pixels of the widget's area differ from the colour by the ratio at least.
    int contrasting_pixels(const QImage& shot, QWidget* widget, const QColor& against,
                           double ratio) const {
        const QRect area(widget->mapTo(window.get(), QPoint()), widget->size());
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += contrast(pixel(shot, x, y), against) >= ratio;
        return found;
    }
    int right_edge_in_window(QWidget* widget) const {
        return widget->mapTo(window.get(), QPoint(widget->width() - 1, 0)).x();
    }
    QRect in_window(QWidget* widget) const {
        return QRect(widget->mapTo(window.get(), QPoint()), widget->size());
    }
    // The page bar's counter shows its whole text, readable on the light board, between the
    // arrows.
    void expect_counter_between_arrows(const QImage& shot) const {
        CommandBar* commands = window->navigation_bar()->commandBar();
        QLabel* counter = commands->find_label(LabelType::page_counter);
        ASSERT_TRUE(counter->isVisible());
        const QRect at = in_window(counter);
        EXPECT_LT(in_window(commands->find_button(ButtonType::page_prev)).right(), at.left());
        EXPECT_GT(in_window(commands->find_button(ButtonType::page_next)).left(), at.right());
        EXPECT_GE(at.width(), counter->fontMetrics().horizontalAdvance(counter->text().trimmed()));
        EXPECT_GT(
            contrasting_pixels(shot, counter, pixel(shot, at.left() - 30, at.center().y()), 3.0),
            10)
            << counter->text().toStdString();
    }
    // The buttons' left edges, in the window, in the order of the kinds given.
    std::vector<int> lefts(std::initializer_list<ButtonType> kinds) const {
        std::vector<int> xs;
        for (ButtonType kind : kinds) {
            CommandWidget* found = main_button(kind);
            xs.push_back(found && found->isVisible() ? found->mapTo(window.get(), QPoint()).x()
                                                     : -1);
        }
        return xs;
    }
    // Every button and label the bar shows lies inside it, apart from every other; the ones that
    // did not fit are those behind its groups' overflow buttons.
    void expect_fitted(QWidget* bar) const {
        const QRect inside(bar->mapTo(window.get(), QPoint()), bar->size());
        std::vector<QWidget*> held;
        for (auto* row : bar->findChildren<CommandBar*>()) {
            auto* fitting = qobject_cast<FittingRow*>(row->layout());
            if (!fitting) continue;
            held.insert(held.end(), fitting->overflowed().begin(), fitting->overflowed().end());
            QWidget* more = fitting->overflow_button();
            if (!more || !fitting->overflowed().empty()) continue;
            // With nothing held back, the overflow button waits outside the bar.
            EXPECT_FALSE(
                inside.intersects(QRect(more->mapTo(window.get(), QPoint()), more->size())));
            held.push_back(more);
        }
        std::vector<std::pair<QRect, QString>> shown;
        for (QWidget* widget : bar->findChildren<QWidget*>()) {
            if (!widget->isVisible() ||
                !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)))
                continue;
            if (std::find(held.begin(), held.end(), widget) != held.end()) continue;
            const QRect at(widget->mapTo(window.get(), QPoint()), widget->size());
            const QString name = widget->toolTip().isEmpty()
                                     ? QString::fromLatin1(widget->metaObject()->className())
                                     : widget->toolTip();
            EXPECT_TRUE(inside.contains(at)) << name.toStdString() << " leaves its bar";
            for (const auto& [other, otherName] : shown)
                EXPECT_FALSE(at.intersects(other))
                    << name.toStdString() << " overlaps " << otherName.toStdString();
            shown.emplace_back(at, name);
        }
    }
};

}  // namespace VLTest
