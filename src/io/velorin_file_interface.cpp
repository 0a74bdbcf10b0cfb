#include "io/velorin_file_interface.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/command_action.h"
#include "core/command/ui_command.h"
#include "core/guid.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/rect.h"

#include <algorithm>
#include <memory>

namespace VLIO {
namespace {

// The application's toolbar covers the board above this line.
constexpr float kTopMargin = 80.0f;

std::string orEmpty(const char* value) {
    return value ? value : "";
}

VLCore::Rect placed(int x, int y, int width, int height) {
    return VLCore::Rect(static_cast<float>(x), std::max(static_cast<float>(y), kTopMargin),
                        static_cast<float>(width), static_cast<float>(height));
}

// A rectangle given as fractions of the board.
VLCore::Rect dropped(const std::shared_ptr<VLCore::ChannelBoard>& board, float xr, float yr,
                     float wr, float hr) {
    const auto size = board->getBoardSize();
    const auto width = static_cast<float>(size.first);
    const auto height = static_cast<float>(size.second);
    return VLCore::Rect(width * xr, std::max(kTopMargin, height * yr), width * wr, height * hr);
}

void insertCloud(const char* resourceId, const char* name, const char* md5sum,
                 const VLCore::Rect& at) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto resource =
        VLCache::ResourceService::instance().findResource(VLCore::Guid(orEmpty(resourceId)));
    if (!resource) {
        // The name stands for the path: the cached file takes its type and extension.
        resource = std::make_shared<VLCache::ResourceInfo>(orEmpty(resourceId), orEmpty(name),
                                                           orEmpty(name), orEmpty(md5sum), false);
    }
    resource->setUploaded(true);
    board->insertCloudResource(resource, at);
}

void insertLocal(const char* resourceId, const char* name, const char* md5sum,
                 const char* localPath, VLCore::Rect at) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto resource = std::make_shared<VLCache::ResourceInfo>(
        orEmpty(resourceId), orEmpty(name), orEmpty(localPath), orEmpty(md5sum), true);
    board->insertLocalResource(resource, at);
}

// The upload goes first, so that the others can fetch the file as soon as they see the widget.
void syncLocal(const char* resourceId, const char* md5sum, const char* localPath) {
    if (auto* hub = VLCore::DataHub::instance())
        hub->syncResource(orEmpty(localPath), md5sum, VLCore::Guid(orEmpty(resourceId)));
}

}  // namespace

VelorinFileInterface* VelorinFileInterface::instance() {
    static VelorinFileInterface facade;
    return &facade;
}

void VelorinFileInterface::insertCloudFile(const char* resourceId, const char* name,
                                           const char* md5sum, int x, int y, int width,
                                           int height) {
    insertCloud(resourceId, name, md5sum, placed(x, y, width, height));
}

void VelorinFileInterface::dropResource(const char* resourceId, const char* name,
                                        const char* md5sum, float xr, float yr, float wr,
                                        float hr) {
    if (const auto board = VLCore::getChannelBoard())
        insertCloud(resourceId, name, md5sum, dropped(board, xr, yr, wr, hr));
}

void VelorinFileInterface::insertLocalFile(const char* resourceId, const char* name,
                                           const char* md5sum, const char* localPath, int x, int y,
                                           int width, int height) {
    syncLocal(resourceId, md5sum, localPath);
    insertLocal(resourceId, name, md5sum, localPath, placed(x, y, width, height));
}

void VelorinFileInterface::dropLocalFile(const char* resourceId, const char* name,
                                         const char* md5sum, const char* localPath, float xr,
                                         float yr, float wr, float hr) {
    syncLocal(resourceId, md5sum, localPath);
    if (const auto board = VLCore::getChannelBoard())
        insertLocal(resourceId, name, md5sum, localPath, dropped(board, xr, yr, wr, hr));
}

bool VelorinFileInterface::insertText(const char* widgetId, const char* text, const char* textColor,
                                      const char* bgColor, int fontSize, int x, int y, int width,
                                      int height) {
    const auto board = VLCore::getChannelBoard();
    return board && board->insertTextWidget(VLCore::Guid(orEmpty(widgetId)), orEmpty(text),
                                            orEmpty(textColor), orEmpty(bgColor), fontSize,
                                            placed(x, y, width, height));
}

void VelorinFileInterface::sendWidgetCommand(int kind, std::string widgetId, std::string targetId) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = std::make_shared<VLCore::Command::UICommand>();
    command->setType(kind);
    command->setParameter(widgetId);
    command->setTargetId(VLCore::Guid(targetId));
    board->postUICommand(command);

    const auto action = VLCore::makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(VLCore::kCommandDeleteWidget);
    action->setTargetId(VLCore::Guid(targetId));
    action->setCommandParameter(VLCore::Guid(widgetId).str());
    action->sync();
}

bool VelorinFileInterface::reportResourceProgress(const char* resourceId, int status, int value1,
                                                  float percent, int value2) {
    VLCache::ResourceService::instance().updateProgress(resourceId ? resourceId : "", status,
                                                        value1, percent, value2);
    return true;
}

}  // namespace VLIO
