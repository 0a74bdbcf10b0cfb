#pragma once

#include "core/hub/board_style.h"
#include "core/datamodel/pen_style.h"
#include "core/guid.h"
#include "core/hub/topic_monitor.h"

#include <memory>
#include <mutex>
#include <utility>

namespace VLCore {

namespace DataModel {
class Page;
}
namespace Log {
class Logger;
}

// The root object of the board engine: the shown page, the board size and the tool settings.
// One per engine, made by the root service and reached through getChannelBoard.
class ChannelBoard : public TopicMonitor {
public:
    // The board size until a page-summaries document sets another.
    static constexpr int kDefaultBoardWidth = 2048;
    static constexpr int kDefaultBoardHeight = 1280;

    virtual ~ChannelBoard() = default;

    // Takes the "default" logger and a new board identifier; always true.
    bool init();

    // Page set (0): the topic's page becomes the current page. Closing (1): no current page.
    void onTopicChanged(int event) override;

    std::shared_ptr<Log::Logger> getLogger() const { return m_logger; }
    // The current page changes on the session's thread while the GUI thread reads it.
    std::shared_ptr<DataModel::Page> getCurrentPage() const;
    void setCurrentPage(std::shared_ptr<DataModel::Page> page);

    // Written on the session's thread, read on the executor's: width and height change together.
    std::pair<int, int> getBoardSize() const;
    void setBoardSize(int width, int height);

    DataModel::PenStyle& getInkStyle() { return m_inkStyle; }
    BoardStyle& getBoardStyle() { return m_boardStyle; }
    Guid& getBoardId() { return m_boardId; }
    Guid& getFileGroupId() { return m_fileGroupId; }
    void setFileGroupId(const Guid& id) { m_fileGroupId = id; }
    void setEditMode(int ignored, int mode);

private:
    std::shared_ptr<Log::Logger> m_logger;
    DataModel::PenStyle m_inkStyle;
    mutable std::mutex m_pageLock;
    std::shared_ptr<DataModel::Page> m_currentPage;
    Guid m_boardId;
    BoardStyle m_boardStyle;
    mutable std::mutex m_sizeLock;
    std::pair<int, int> m_boardSize{kDefaultBoardWidth, kDefaultBoardHeight};
    Guid m_fileGroupId;
};

// The one board of the engine; empty before the root service has initialised.
std::shared_ptr<ChannelBoard> getChannelBoard();

}  // namespace VLCore
