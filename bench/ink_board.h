#pragma once

#include <memory>
#include <string>

namespace VLCore::DataModel {
class Page;
}

namespace VLBench {

// A page of the default board read from its JSON, with that id text.
std::shared_ptr<VLCore::DataModel::Page> emptyPage(const std::string& idText);

// A page holding `count` finished strokes of 50 points in rows over the board; past 1,000 the
// rows start again a little further on, so that every stroke lies on the board.
std::shared_ptr<VLCore::DataModel::Page> pageOfStrokes(int count, const std::string& idText);

// The session frame of one whole stroke of another participant on the page of that id: ten
// samples, all at one time, as a board message carries them.
std::string receivedStrokeFrame(int number, const std::string& pageIdText);

}  // namespace VLBench
