#pragma once

#include "core/command/base_command.h"

#include <memory>

namespace VLRender::View {
class WidgetView;
}

namespace VLCore::Command {

// Shows one widget view alone on the main screen (open) or gives it back to its page (close),
// on the render thread before the next frame.
class StandaloneViewCommand : public BaseCommand {
public:
    explicit StandaloneViewCommand(bool open) : m_open(open) {}

    void execute() override;

    void setView(std::shared_ptr<VLRender::View::WidgetView> view) { m_view = std::move(view); }
    const std::shared_ptr<VLRender::View::WidgetView>& getView() const { return m_view; }
    bool isOpen() const { return m_open; }

private:
    bool m_open;
    std::shared_ptr<VLRender::View::WidgetView> m_view;
};

}  // namespace VLCore::Command
