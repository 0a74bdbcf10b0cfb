/*
 * Keeps the state of one board file: its identity, its type and a status that moves as uploads,
 * conversions and downloads report in. The constructor derives type and status from the path,
 * whereas fromJson takes both from texts. Status and conversion are read without the mutex,
 * through atomic access; m_lock guards the listener list and stays held while listeners run.
 * Changes that go through notifyStatus reach the listeners, while setStatus, setUploaded and
 * fromJson change the status silently.
 */
#include "cache/resource_info.h"

#include "cache/resource_convert_info.h"
#include "cache/resource_listener.h"
#include "core/file_path.h"
#include "core/json_data.h"

namespace VLCache {
namespace {

const struct {
    int type;
    const char* name;
} kTypeNames[] = {
    {kResourceImage, "Image"},           {kResourcePdf, "PDF"},     {kResourceWord, "Word"},
    {kResourcePowerPoint, "PowerPoint"}, {kResourceExcel, "Excel"},
};

// Written for unknown types; peers expect this spelling.
constexpr const char* kUnknownTypeName = "Unkown";

const struct {
    const char* extension;
    int type;
} kExtensionTypes[] = {
    {"jpeg", kResourceImage},     {"jpg", kResourceImage},       {"png", kResourceImage},
    {"pdf", kResourcePdf},        {"doc", kResourceWord},        {"docx", kResourceWord},
    {"ppt", kResourcePowerPoint}, {"pptx", kResourcePowerPoint}, {"xls", kResourceExcel},
    {"xlsx", kResourceExcel},
};

}  // namespace

ResourceInfo::ResourceInfo(const std::string& idText, const std::string& name,
                           const std::string& localPath, const std::string& md5sum, bool directPath)
    : m_directPath(directPath),
      m_resourceId(idText),
      m_name(name),
      m_localPath(localPath),
      m_md5sum(md5sum),
      m_type(typeFromExtension(VLCore::fileExtension(localPath))) {
    // Tested before directPath, so "plan.docx" starts at 8 even when it is at hand; "photo.png"
    // starts at 2 or 4.
    if (isOfficeDocument())
        m_status = kStatusAwaitingConversion;
    else
        m_status = directPath ? kStatusLocal : kStatusSuccess;
}

bool ResourceInfo::fromJson(const VLCore::JsonData& data) {
    m_resourceId = VLCore::Guid(data.getString("resourceId"));
    m_name = data.getString("name");
    m_localPath = data.getString("localPath");
    m_md5sum = data.getString("md5sum");
    applyStatusText(data.getString("resourceStatus"));
    // Has to come before the office check, which reads m_type; an unknown text leaves the type as
    // it was.
    setTypeFromName(data.getString("type"));
    if (isOfficeDocument()) {
        const nlohmann::json& pdf = data.getValue("pdf");
        if (!pdf.is_null()) {
            // Stored only once read whole: a half-read conversion must not be taken for a real one.
            auto info = std::make_shared<ResourceConvertInfo>();
            info->fromJson(VLCore::JsonData(pdf));
            // Stored directly and not through setConvertInfo, which would replace the status just
            // read with 4 and call the listeners.
            std::atomic_store(&m_convertInfo, std::move(info));
        }
    }
    return true;
}

bool ResourceInfo::toJson(VLCore::JsonData& target) const {
    // Each inner list is a pair that starts with a string, so the JSON library builds an object
    // and not an array. The status text follows m_uploaded, not m_status.
    target.value()["resourceInfo"] = {
        {"resourceId", m_resourceId.str()},
        {"name", m_name},
        {"localPath", m_localPath},
        {"md5sum", m_md5sum},
        {"resourceStatus", m_uploaded ? "Success" : "Uploading"},
        {"type", getTypeName()},
    };
    return true;
}

std::string ResourceInfo::getFileName() const {
    return m_directPath ? m_localPath : VLCore::lastPathComponent(m_localPath);
}

std::string ResourceInfo::getPathTail() const {
    // "/a/b.png" gives "/b.png"; a path without a slash comes back whole.
    const size_t slash = m_localPath.rfind('/');
    return slash == std::string::npos ? m_localPath : m_localPath.substr(slash);
}

std::string ResourceInfo::getExtension() const {
    return VLCore::fileExtension(m_localPath);
}

std::string ResourceInfo::getTypeName() const {
    return typeName(m_type);
}

bool ResourceInfo::isOfficeDocument() const {
    return m_type == kResourceWord || m_type == kResourcePowerPoint || m_type == kResourceExcel;
}

std::shared_ptr<ResourceConvertInfo> ResourceInfo::getConvertInfo() const {
    return std::atomic_load(&m_convertInfo);
}

int ResourceInfo::getConvertedWidth() const {
    // The local pointer keeps this conversion alive even if another thread stores a new one
    // between the test and the read.
    const auto info = getConvertInfo();
    return info ? info->width : 0;
}

int ResourceInfo::getConvertedHeight() const {
    const auto info = getConvertInfo();
    return info ? info->height : 0;
}

bool ResourceInfo::setLocalPath(std::string path) {
    m_resourceId = VLCore::newGuid();
    m_localPath = std::move(path);
    return true;
}

// Compares exactly, case included. The spelling typeName writes for unknown types is not in the
// table, so reading it back returns false and keeps the current type.
bool ResourceInfo::setTypeFromName(const std::string& text) {
    for (const auto& entry : kTypeNames) {
        if (text == entry.name) {
            m_type = entry.type;
            return true;
        }
    }
    return false;
}

bool ResourceInfo::applyStatusText(const std::string& text) {
    if (text == "Uploading")
        m_status = kStatusUploading;
    else if (text == "Success")
        m_status = kStatusSuccess;
    else if (text == "Fail")
        m_status = kStatusFail;
    else
        return false;
    return true;
}

void ResourceInfo::setStatusText(const std::string& text) {
    applyStatusText(text);
    // Runs for an unknown text too: the listeners then hear the unchanged status once more.
    notifyStatus(getStatus(), 0, 0.0f, 0);
}

void ResourceInfo::setConvertInfo(std::shared_ptr<ResourceConvertInfo> info) {
    // Stored before the listeners are told, so one that reacts to status 4 by calling
    // getConvertInfo finds the PDF.
    std::atomic_store(&m_convertInfo, std::move(info));
    notifyStatus(kStatusSuccess, 0, 0.0f, 0);
}

void ResourceInfo::setUploaded(bool uploaded) {
    m_uploaded = uploaded;
    const int status = getStatus();
    // An upload's end must not hide a download under way (0), a file at hand (2) or a pending
    // conversion (8); 7 or 5, for instance, becomes 4.
    if (uploaded && status != kStatusDownloading && status != kStatusLocal &&
        status != kStatusAwaitingConversion)
        m_status = kStatusSuccess;
}

void ResourceInfo::addListener(const std::shared_ptr<ResourceListener>& listener) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_listeners.push_back(listener);
}

void ResourceInfo::notifyStatus(int status, int value1, float percent, int value2) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Set under the lock, so two threads reporting at once cannot have their statuses told in a
    // different order from the one they were stored in.
    m_status = status;
    for (const auto& weak : m_listeners) {
        // The locked pointer keeps the listener alive during its call; listeners already gone are
        // passed over.
        if (const auto listener = weak.lock())
            listener->onResourceStatus(status, value1, percent, value2);
    }
}

// Matches exactly, so the extension must come in lower case and without its dot: "pdf" gives 3,
// "PDF" gives 0.
int ResourceInfo::typeFromExtension(const std::string& extension) {
    for (const auto& entry : kExtensionTypes) {
        if (extension == entry.extension) return entry.type;
    }
    return kResourceUnknown;
}

std::string ResourceInfo::typeName(int type) {
    for (const auto& entry : kTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return kUnknownTypeName;
}

}  // namespace VLCache
