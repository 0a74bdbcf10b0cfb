#pragma once

#include "service/board_engine.h"
#include "service/whiteboardsvc.h"
#include "support/temp_dir.h"
#include "widget/glcanvas.h"

#include <QEventLoop>

#include <cstddef>
#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLBench {

// The size of the board window's canvas.
constexpr int kCanvasWidth = 990;
constexpr int kCanvasHeight = 618;

// This process's resident memory in MB.
double residentMb();
// Heap bytes the program holds: its chunks in use in every arena, with the heap's own headers,
// and those mapped on their own. Unlike the resident memory, it does not change with how the
// threads' frees left the arenas.
size_t heapHeld();
// The same, after the heap handed back what it could.
size_t heapInUse();

// Has the software rasteriser draw on the thread that hands it the frames, without threads of its
// own: with them, it keeps a pool of passes in flight that grows with how far they lag behind,
// which moves the heap by megabytes from run to run. Only before the process's first GL context;
// for the benchmarks that read memory.
void rasteriseOnDrawingThread();

// The event loop, sleeping between events as the program's does.
void runEventsFor(int ms);

// The engine as the program runs it (the checkout's remote chain), its topic showing the page;
// none shows the loading animation until a page comes.
void startEngine(const VLTest::TempDir& dir, std::shared_ptr<VLCore::DataModel::Page> page);

// The engine's board in a shown canvas of the board window's size, its first frames drawn.
class ShownBoard {
public:
    explicit ShownBoard(std::shared_ptr<VLCore::DataModel::Page> page);
    ~ShownBoard();

    mardusk::velorin::widget::glcanvas& canvas() { return m_canvas; }
    // Until the next frame is swapped to the window.
    void waitFrame() { m_frame.exec(); }
    // Until the canvas asks for no further frame, at most the limit.
    void settle(int limitMs = 20000);

private:
    VLTest::TempDir m_dir;
    mardusk::velorin::service::whiteboardsvc m_board{
        mardusk::velorin::service::board_engine::real()};
    mardusk::velorin::widget::glcanvas m_canvas{"PRIMARY", nullptr, &m_board};
    QEventLoop m_frame;
};

}  // namespace VLBench
