#pragma once

#include "core/datamodel/pen_style.h"
#include "core/guid.h"
#include "core/hub/board_style.h"
#include "core/hub/topic_monitor.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace VLCache {
class ResourceInfo;
}

namespace VLRender {
namespace View {
class SceneZoomView;
class SinglePageView;
}  // namespace View
class AssistantScreen;
class BaseScreen;
class Context;
class MainScreen;
}  // namespace VLRender

namespace VLCore {

class VideoHub;

namespace Command {
class BaseCommand;
}
namespace DataModel {
class BaseWidget;
class Page;
}  // namespace DataModel
namespace Log {
class Logger;
}
class Rect;

// The root object of the board engine: the screens and the page they show, the board size, the
// tool settings and the queue of commands that run on the render thread before each frame.
// One per engine, made by the root service and reached through getChannelBoard.
class ChannelBoard : public TopicMonitor {
public:
    // The board size until a page-summaries document sets another.
    static constexpr int kDefaultBoardWidth = 2048;
    static constexpr int kDefaultBoardHeight = 1280;
    // How much smaller than the screen the zoom rectangle is at start.
    static constexpr float kDefaultZoomScale = 3.0f;

    virtual ~ChannelBoard() = default;

    // Takes the "default" logger and a new board identifier; always true.
    bool init();

    // Page set (0): the topic's page becomes the current page at once; the main screen shows it
    // on the render thread (at the next frame when called from another thread). Without a main
    // screen the change waits for the next createMainScreen. Closing (1): no current page.
    void onTopicChanged(int event) override;

    std::shared_ptr<Log::Logger> getLogger() const { return m_logger; }
    // Made by init; empty before.
    std::shared_ptr<VideoHub> getVideoHub() const { return m_videoHub; }
    // The current page changes on the executor thread while the GUI thread reads it.
    std::shared_ptr<DataModel::Page> getCurrentPage() const;
    void setCurrentPage(std::shared_ptr<DataModel::Page> page);
    // The page input lands on: while a new current page waits for the render thread, the main
    // screen still shows the page before it, and a gesture begun there belongs to that page.
    // Otherwise the current page.
    std::shared_ptr<DataModel::Page> getShownPage() const;
    // False from a topic page's arrival until the render thread has put it on the main screen:
    // meanwhile the screen still shows the page that goes, under the same id when a join
    // brings the same page again.
    bool isCurrentPageShown() const;
    // True while a page waits for the render thread to show it.
    bool isPageShowPending() const;

    // Written on the session's thread, read on the executor's: width and height change together.
    std::pair<int, int> getBoardSize() const;
    // Stores the size; the screens lay out again on the render thread.
    void setBoardSize(int width, int height);
    float getZoomScale() const { return m_zoomScale; }
    // Stores the scale and resizes the zoom rectangle shown on the main screen.
    void setZoomScale(float scale);
    // The zoom rectangle of the main screen's current scene steps back, to the next row or on;
    // without one nothing happens.
    void moveToPreviousArea();
    void moveToNextRow();
    void moveToNextArea();
    float getScrollMargin() const { return m_scrollMargin; }
    // The margin in screen pixels, kept in board units (board height / main screen height);
    // without a main screen the value itself.
    void setScrollMargin(float margin);
    bool areWidgetHandlesEnabled() const { return m_widgetHandlesEnabled; }
    // The board's switch, passed on to the widgets the main screen shows.
    void setWidgetHandlesEnabled(bool enabled);

    DataModel::PenStyle& getInkStyle() { return m_inkStyle; }
    BoardStyle& getBoardStyle() { return m_boardStyle; }
    Guid& getBoardId() { return m_boardId; }
    // Set on the session's thread by a page-summaries document, read on the GUI and download
    // threads.
    Guid getFileGroupId() const;
    void setFileGroupId(const Guid& id);
    void setEditMode(int ignored, int mode);

    // Screens, found by exact name, the main screen first. Made, used and released on the GUI
    // thread, which is also the render thread.
    std::shared_ptr<VLRender::MainScreen> getMainScreen() const;
    std::shared_ptr<VLRender::AssistantScreen> getAssistantScreen() const;
    std::shared_ptr<VLRender::BaseScreen> findScreen(const std::string& name) const;
    // A screen of that name is released first; empty when the screen cannot take its size.
    std::shared_ptr<VLRender::MainScreen> createMainScreen(
        int mode, const std::string& name, int width, int height,
        std::shared_ptr<VLRender::Context> context);
    // Needs the main screen: without one nothing is made and the result is empty. The screen's
    // zoom scene looks at the main screen's current scene.
    std::shared_ptr<VLRender::AssistantScreen> createAssistantScreen(
        int mode, const std::string& name, int width, int height,
        std::shared_ptr<VLRender::Context> context);
    void releaseScreen(const std::string& name);
    // False when no screen has the name or the screen drew nothing.
    bool renderScreen(const std::string& name);
    // A new size lays the screen out; its current size changes nothing.
    void resizeScreen(const std::string& name, int width, int height);
    // The next paint of each screen draws.
    void clearScreens();
    void setScreenMode(const std::string& name, int mode);
    // The assistant screen's size without a new layout.
    void setAssistantScreenSize(int width, int height);

    // One pointer sample into the named screen's local input chain. Dropped (true) until the
    // main screen shows a page; false for an unknown screen. Time 0 stands for now.
    bool dispatchInput(const std::string& screenName, int source, int event, int id, float x,
                       float y, float pressure, int time, double delta);

    // The page view of the page with that id makes the widget's view; false when another page
    // (or none) is shown. From the executor thread.
    bool addWidgetView(const Guid& pageId, std::shared_ptr<DataModel::BaseWidget> widget);
    // A text widget received from another participant, on the page or on a widget of it; true
    // when the page view, or the container of the widget it lies on shown alone, took it.
    bool applyTextWidget(std::shared_ptr<DataModel::BaseWidget> widget);
    // The page view takes the colour (parsed as the page view reads backgrounds) and the others
    // are told with command code 7.
    void changeBackground(std::string colour);

    // A live-video widget for the stream on the current page with its view, sent to the others
    // when announced; nothing happens when the main screen already shows a view with that
    // identifier that is not removed.
    void insertVideoWidget(std::string sourceName, std::string idText, int streamWidth,
                           int streamHeight, const Rect& bounds, bool announce = true);
    // Finds the widget's video view on the main screen and its source; the five numbers change
    // nothing (no caller gives them a meaning). False without such a view.
    bool updateVideoView(const Guid& widgetId, int, int, int, int, int);
    // A file chosen on this machine: filed in the resource table, placed on the current page
    // (`at` takes the file's proportions), shown when a view shows that page, and sent to the
    // others. False without a current page or widget, or when the action cannot be made.
    bool insertLocalResource(std::shared_ptr<VLCache::ResourceInfo> resource, Rect& at);
    // A file from the cloud disk: copied into the board's file group (a failed copy does not stop
    // it), filed, placed on the current page and sent to the others as a widget. False without a
    // current page or widget, or when the action cannot be made.
    bool insertCloudResource(std::shared_ptr<VLCache::ResourceInfo> resource, const Rect& at);
    // A text block on the shown page, sent to the others; false without a current page, main
    // screen or page view. While a widget is shown alone the block lies on that widget, on the
    // document page on screen.
    bool insertTextWidget(const Guid& id, std::string text, std::string textColor,
                          std::string bgColor, int fontSize, const Rect& bounds);

    // Queues the command for the next frame and asks for one; from any thread.
    void postUICommand(std::shared_ptr<Command::BaseCommand> command);
    // Runs the queued commands in posting order; on the render thread only.
    void executeUICommands();
    // Drops the queued commands without running them.
    void clearUICommands();

private:
    // Shows the current page on the main screen and tells the application its number.
    void showCurrentPage();
    bool insertTextOnStandaloneWidget(VLRender::MainScreen& screen, DataModel::Page& page,
                                      const Guid& id, std::string text, std::string textColor,
                                      std::string bgColor, int fontSize, const Rect& bounds);
    std::shared_ptr<VLRender::View::SinglePageView> currentPageView() const;
    // A widget just placed on the page: its view where the page is shown, and its action sent.
    bool showAndSyncWidget(const DataModel::Page& page,
                           const std::shared_ptr<DataModel::BaseWidget>& widget);
    std::shared_ptr<VLRender::View::SceneZoomView> mainZoomView() const;
    // Runs the step now when called on the render thread, otherwise before the next frame.
    void onRenderThread(std::function<void()> step);
    // Under m_pageLock.
    std::shared_ptr<VLRender::BaseScreen> screenNamed(const std::string& name) const;

    mutable std::mutex m_boardMutex;
    std::shared_ptr<Log::Logger> m_logger;
    std::shared_ptr<VideoHub> m_videoHub;
    DataModel::PenStyle m_inkStyle;
    // Guards the screens, the current page and the pending flag: the executor thread sets the
    // page while the GUI thread makes and releases screens.
    mutable std::mutex m_pageLock;
    std::shared_ptr<VLRender::MainScreen> m_mainScreen;
    std::shared_ptr<VLRender::AssistantScreen> m_assistantScreen;
    std::shared_ptr<DataModel::Page> m_currentPage;
    // The page the render thread put on the main screen last.
    std::shared_ptr<DataModel::Page> m_shownPage;
    Guid m_boardId;
    float m_scrollMargin = 0.0f;
    float m_zoomScale = kDefaultZoomScale;
    std::deque<std::shared_ptr<Command::BaseCommand>> m_uiCommands;
    BoardStyle m_boardStyle;
    // Read by the executor thread when it builds the view of a received widget.
    std::atomic<bool> m_widgetHandlesEnabled{true};
    bool m_pageChangePending = false;
    // The current page waits for the render thread to show it.
    bool m_pageShowPosted = false;
    mutable std::mutex m_sizeLock;
    std::pair<int, int> m_boardSize{kDefaultBoardWidth, kDefaultBoardHeight};
    mutable std::mutex m_fileGroupLock;
    Guid m_fileGroupId;
    std::atomic<std::thread::id> m_renderThread{};
};

// The one board of the engine; empty before the root service has initialised.
std::shared_ptr<ChannelBoard> getChannelBoard();
// That board's edit mode; kEditInk without a board.
int currentEditMode();

}  // namespace VLCore
