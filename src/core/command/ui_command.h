#pragma once

#include "core/command/base_command.h"
#include "core/guid.h"

#include <memory>
#include <string>

namespace VLCore {
class ChannelBoard;
class CommandAction;
}  // namespace VLCore
namespace VLRender {
class MainScreen;
namespace Scene {
class WidgetScene;
}
namespace View {
class SinglePageView;
}
}  // namespace VLRender

namespace VLCore::Command {

// What a UI command does. Kinds without an entry here do nothing.
enum UICommandKind : int {
    kEnterZoomView = 2,
    kLeaveZoomView = 3,
    kSaveFile = 5,
    kNextPage = 6,
    kPreviousPage = 7,
    kGoToPage = 8,
    kNextDocumentPage = 9,
    kPreviousDocumentPage = 10,
    kDeleteWidget = 11,
    kNewPage = 12,
    kShowCurrentPage = 13,
    kInsertPageAtFront = 18,
    kInsertPageAfter = 19,
    kDeletePage = 20,
    kSetBackground = 21,
    kClearPage = 22,
};

// The general board command, chosen by its kind. Made on this client it also tells the other
// participants (broadcast); received from them it only changes the views.
class UICommand : public BaseCommand {
public:
    void execute() override;

    void setType(int kind) { m_kind = kind; }
    int getType() const { return m_kind; }
    void setTargetId(const Guid& id) { m_targetId = id; }
    const Guid& getTargetId() const { return m_targetId; }
    void setBroadcast(bool broadcast) { m_broadcast = broadcast; }
    bool isBroadcast() const { return m_broadcast; }
    void setIntParameter(int value) { m_intParameter = value; }
    int getIntParameter() const { return m_intParameter; }
    void setParameter(const std::string& parameter) { m_parameter = parameter; }
    const std::string& getParameter() const { return m_parameter; }

private:
    // Widget handles are off while the zoom view is shown.
    void switchZoomView(bool enter);
    // Asks the others for the next, previous or a new page; the shown page changes only when a
    // page action sets the topic's page. Next past the last or previous before the first: nothing.
    void requestBoardPage();
    // Kind 8 received: the document widget named by the target id shows that page; shown alone,
    // the application is told its new page.
    void turnDocumentPage();
    // Kind 5: the application gets the file of the widget shown alone.
    void handFileToApplication();
    // Kinds 9 and 10: the document shown alone turns a page; a turn is sent and told.
    void turnStandaloneDocumentPage();
    // Kind 11: the widget's view and model go from the page, or a text block from the widget
    // that holds it.
    void deleteWidget();
    // Kind 11 made here for the widget shown alone: it is given back, removed and the others
    // are told.
    void deleteStandaloneWidget(ChannelBoard& board, VLRender::MainScreen& screen,
                                VLRender::Scene::WidgetScene& scene);
    // Kind 11 received while a widget is shown alone: that widget or a block lying on it.
    void deleteReceivedInStandalone(ChannelBoard& board, VLRender::MainScreen& screen,
                                    VLRender::Scene::WidgetScene& scene);
    static std::shared_ptr<VLRender::View::SinglePageView> pageView();
    // The widget scene when it is the main screen's current scene.
    static std::shared_ptr<VLRender::Scene::WidgetScene> standaloneScene();
    // A local command action with the code, not yet sent.
    static std::shared_ptr<CommandAction> newCommandAction(int code);

    int m_kind = 0;
    Guid m_targetId;
    bool m_broadcast = true;
    int m_intParameter = 0;
    std::string m_parameter;
};

}  // namespace VLCore::Command
