#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velorin_tools {

// What the board server makes of a topic's finished actions: a stroke whose last sample came
// is ink on its page (or on the widget it was drawn on), an eraser pass whose last message came
// takes its strokes away, a placed widget lies on its page, a finished move, scale or turn of a
// widget leaves it where it ended, a text edit gives its block the new text, and a widget's
// removal, a cleared page, a new background and a document's turned page change the page as they
// change a board. A withdrawn stroke is not folded. A page is then handed over as one document
// that a board reads at once, instead of a replay that redraws every stroke at the pace it was
// drawn and repeats every edit. An action still under way is not folded: its messages go out as
// they are.
//
// Every message is taken with its place in the topic's relay order, so that the document of a
// page can be made as it stood at any place: what was folded before it is in the document, and
// the messages of any other action before it still have to be sent.
class page_folds {
public:
    // The board message at that place of the relay order, on that page; answers the key that
    // names its action's messages (empty for a message without packet type and id). Messages
    // that are not JSON objects, and kinds that are not folded, are left to be relayed.
    std::string take(size_t place, size_t page, const nlohmann::json& action);
    // Whether the action of that key was folded at a place before `end`: its messages are then
    // in the document and not sent by themselves.
    bool folded_before(const std::string& key, size_t end) const;
    // The JSON text of the page document with what was folded for that page before `end` added
    // to it. Widgets whose resource is among `ready` are given as ready.
    std::string fill(nlohmann::json document, size_t page, size_t end,
                     const std::set<std::string>& ready) const;

private:
    struct fold {
        enum kind {
            kStroke,
            kErasure,
            kWidget,
            kPlacement,
            kText,
            kRemoval,
            kClearing,
            kBackground,
            kDocumentPage
        };
        fold(kind what, size_t place, size_t page, std::string target, nlohmann::json value)
            : what(what),
              place(place),
              page(page),
              target(std::move(target)),
              value(std::move(value)) {}

        kind what;
        size_t place;
        size_t page;
        // The page or widget a stroke or widget was placed on; the widget a change is made to.
        std::string target;
        // The stroke's or widget's JSON, the erased stroke ids, a widget's last "matrixData"
        // (null when a withdrawn move applied none), the text action, the colour or page number.
        nlohmann::json value;
        // A stroke's JSON text once a document had it: a page's ink is most of its document,
        // and is written once.
        mutable std::string text;
    };
    // An action whose first message came and whose last one has not.
    struct under_way {
        size_t page = 0;
        std::string target;
        nlohmann::json stroke;
        // The last point kept in the stroke: a board keeps a sample only this far from it.
        std::optional<std::pair<float, float>> lastPoint;
        nlohmann::json erased = nlohmann::json::array();
        // The placement a move has applied last.
        nlohmann::json placement;
    };

    void takeStroke(size_t place, size_t page, const std::string& key,
                    const nlohmann::json& action);
    void takeErasure(size_t place, size_t page, const std::string& key,
                     const nlohmann::json& action);
    void takeMove(size_t place, size_t page, const std::string& key, const nlohmann::json& action);
    // Folds a command that changes the page document; leaves any other to be relayed.
    void takeCommand(size_t place, size_t page, const std::string& key,
                     const nlohmann::json& action);
    under_way* begin(size_t page, const std::string& key, const nlohmann::json& action);
    void finish(const std::string& key, fold done);

    std::vector<fold> m_folds;
    std::map<std::string, under_way> m_underWay;
    // Where each folded action was folded, by its key.
    std::map<std::string, size_t> m_foldedAt;
};

}  // namespace velorin_tools
