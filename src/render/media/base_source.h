#pragma once

#include "cache/resource_listener.h"
#include "core/guid.h"

#include <atomic>
#include <memory>
#include <string>

namespace VLCache {
class ResourceConvertInfo;
class ResourceInfo;
}  // namespace VLCache

namespace VLRender::Media {

class Frame;

// Turns a board resource into pictures: binds the resource record, opens its file from the
// cache or asks for its download, and follows the record's status reports (which arrive on the
// reporting thread, hence the atomic state). Always made with make_shared.
class BaseSource : public std::enable_shared_from_this<BaseSource>,
                   public VLCache::ResourceListener {
public:
    // States.
    static constexpr int kNew = 0;
    static constexpr int kWaiting = 1;  // download asked for or awaited
    static constexpr int kPresent = 2;  // file in the cache, not opened
    static constexpr int kFailed = 3;
    static constexpr int kReady = 4;     // opened: pictures available
    static constexpr int kDecoding = 5;  // present, its picture decoded off the render thread
    static constexpr int kClosed = 6;

    virtual ~BaseSource();

    virtual std::shared_ptr<Frame> getFrame() = 0;
    virtual std::shared_ptr<Frame> renderPage(int pageIndex) = 0;
    virtual bool open(const std::string& path) = 0;
    // Opens the cached file (state 4, or 3 and false), else waits for it (state 1). False and
    // nothing changed without a bound resource.
    virtual bool load();
    // State 2 when the file is cached, else 1 (3 when the resource failed); false for an
    // identifier the resource table does not hold.
    virtual bool bindResource(const VLCore::Guid& resourceId);
    // 0 waits, 2 makes the file present, 4 asks for the download again, 5 fails; answers the
    // state before.
    int onResourceStatus(int status, int value1, float percent, int value2) override;
    virtual void close() {}
    virtual void releaseFrames() {}
    virtual void reload() {}

    int getState() const { return m_state.load(); }
    std::shared_ptr<VLCache::ResourceInfo> getResource() const { return m_resource; }
    // "" when unbound.
    std::string getResourceId() const;
    std::string getLocalPath() const;
    std::shared_ptr<VLCache::ResourceConvertInfo> getConvertInfo() const;
    int getWidth() const;
    int getHeight() const;
    bool isOfficeDocument() const;

protected:
    void setState(int state) { m_state.store(state); }

private:
    // Listens once, whether binding or loading asked first, and asks for a download when the
    // file server has the file.
    void awaitFile();

    std::shared_ptr<VLCache::ResourceInfo> m_resource;
    std::atomic<int> m_state{kNew};
    bool m_listening = false;
};

}  // namespace VLRender::Media
