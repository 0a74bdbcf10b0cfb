#pragma once

#include "core/datamodel/pen_style.h"
#include "core/guid.h"
#include "core/log/logger.h"
#include "core/topic_monitor.h"

#include <memory>
#include <mutex>
#include <string>

namespace VLCore::DataModel {
class Page;
}

namespace VLCore {

// The board tools' settings that views and gestures read.
struct BoardStyle {
    DataModel::PenStyle pen;
    std::string background = "0xfff2f2f2";
    int editMode = 0;  // 0 ink, 1 eraser, 2 selection
};

// The root of the board engine: the shown page and the tool settings. One per engine, made by
// the root service and reached through getChannelBoard.
class ChannelBoard : public TopicMonitor {
public:
    ChannelBoard() = default;
    virtual ~ChannelBoard() = default;

    ChannelBoard(const ChannelBoard&) = delete;
    ChannelBoard& operator=(const ChannelBoard&) = delete;

    // Takes the "default" logger and a board identifier.
    bool init();

    // Page set (0): the topic's page becomes the current page. Closing (1): no current page.
    void onTopicChanged(int event) override;

    std::shared_ptr<DataModel::Page> getCurrentPage() const;
    std::shared_ptr<Log::Logger> getLogger() const { return m_logger; }
    // The style every new stroke copies.
    DataModel::PenStyle& getInkStyle() { return m_inkStyle; }
    BoardStyle& getBoardStyle() { return m_boardStyle; }
    const Guid& getBoardId() const { return m_boardId; }
    void setEditMode(int, int mode) { m_boardStyle.editMode = mode; }

private:
    std::shared_ptr<Log::Logger> m_logger;
    DataModel::PenStyle m_inkStyle;
    // The executor thread sets the topic's page while the GUI thread reads it.
    mutable std::mutex m_pageLock;
    std::shared_ptr<DataModel::Page> m_currentPage;
    Guid m_boardId;
    BoardStyle m_boardStyle;
};

// The root service's board; empty before the engine is initialised.
std::shared_ptr<ChannelBoard> getChannelBoard();

}  // namespace VLCore
