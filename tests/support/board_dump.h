#pragma once

#include <nlohmann/json.hpp>

namespace VLCore::DataModel {
class BaseWidget;
}

namespace VLTest {

// One widget of this engine's board in the canonical form of board_compare.h.
nlohmann::json dumpWidget(VLCore::DataModel::BaseWidget& widget);

// This engine's board in the canonical form of board_compare.h: {"pages": [the shown page]}.
// A participant holds the document of the page it shows only; the others are the server's.
nlohmann::json dumpBoard();

}  // namespace VLTest
