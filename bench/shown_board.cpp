/*
 * Reads the process's memory and sets up an engine with a shown canvas for benchmarks. ShownBoard
 * first configures the engine and opens a topic in the process-wide DataHub, then shows the canvas
 * and runs events until a frame is swapped. Its destructor closes that topic again.
 */
#include "shown_board.h"

#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/source_path.h"

#include <QElapsedTimer>
#include <QTimer>

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace VLBench {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm counts pages: 256 resident pages of 4096 bytes give 1 MB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

size_t heapHeld() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

size_t heapInUse() {
    malloc_trim(0);
    return heapHeld();
}

void rasteriseOnDrawingThread() {
    setenv("LP_NUM_THREADS", "0", 1);
}

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void startEngine(const VLTest::TempDir& dir, std::shared_ptr<VLCore::DataModel::Page> page) {
    auto& service = VLIO::VelorinService::instance();
    service.setConfig("RemoteInputChain",
                      VLTest::sourcePath("config/remoteInputChain.json").c_str());
    VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})");
    const std::string chain = dir.file("localInputChain.json");
    VLTest::writeFile(chain, R"([{"filterName":"logFilter","FilterContent":)"
                             R"({"name":"localInputLog","output":"input"}}])");
    service.setConfig("LocalInputChain", chain.c_str());
    auto* hub = VLCore::DataHub::instance();
    hub->createTopic("bench");
    if (page) hub->getTopic()->setPage(std::move(page));
}

ShownBoard::ShownBoard(std::shared_ptr<VLCore::DataModel::Page> page) {
    startEngine(m_dir, std::move(page));
    m_canvas.resize(kCanvasWidth, kCanvasHeight);
    m_canvas.show();
    // The connection serves waitFrame too. A swap while the loop is not running is not remembered,
    // so exec waits for a later one.
    QObject::connect(&m_canvas, &QOpenGLWidget::frameSwapped, &m_frame, &QEventLoop::quit);
    m_frame.exec();
    runEventsFor(300);
}

// The topic closes while the canvas and the board still exist, as members are destroyed after this
// body.
ShownBoard::~ShownBoard() {
    VLCore::DataHub::instance()->closeTopic();
}

// Asks again after each 5 ms slice of events; a slice begun just before the limit still runs out.
void ShownBoard::settle(int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (m_board.engine()->needsRefresh("PRIMARY") && clock.elapsed() < limitMs) runEventsFor(5);
}

}  // namespace VLBench
