#pragma once

#include <string>

namespace VLCore {

// How engine code reaches the services of the engine facade without depending on them.
class ServiceBridge {
public:
    // The meeting session's "sync_action" for the action's JSON text; false without a session.
    bool sendAction(const char* text);
    // Joins the meeting's topic once more: the meeting then sends this participant the page it
    // shows as one document, and the actions not folded into it. Blocks on a REST call.
    void requestPage();
    // Downloads into the cache, forwarded to the transfers with their texts as (c, b, a): the
    // file of a resource (a id, b file name, c md5), the PDF an office document was converted
    // to (a id, b name, c md5; d, its type, is not passed on) and a participant's picture.
    void downloadResource(std::string a, std::string b, std::string c);
    void downloadOfficePdf(std::string a, std::string b, std::string c, std::string d);
    void downloadAvatar(const std::string& accountId, std::string pictureAddress);
};

}  // namespace VLCore
