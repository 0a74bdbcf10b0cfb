#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace VLCore {
class PageAction;
}

namespace VLCore::DataModel {
class Page;
}

namespace VLTest {

// Board JSON as peers send it, for model tests to start from and vary.
nlohmann::json resourceJson(const std::string& id, const std::string& type,
                            const std::string& localPath, const std::string& md5);
nlohmann::json widgetJson(const std::string& type, const std::string& id, long long order);
nlohmann::json imageWidgetJson(const std::string& id, long long order);
nlohmann::json pageJson(const std::string& id);

// A page read from its JSON: page pageNo of pageSum, its id idText(pageNo).
std::shared_ptr<VLCore::DataModel::Page> numberedPage(int pageNo, int pageSum);

// A page action as received for page idText(id) of meeting "meeting".
std::shared_ptr<VLCore::PageAction> pageAction(int id);

// Identifier texts that differ only in their last digits.
std::string idText(int n);

}  // namespace VLTest
