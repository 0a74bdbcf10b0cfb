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

// A page holding `count` text blocks in a grid over the board, each a line of text.
std::shared_ptr<VLCore::DataModel::Page> pageOfTextBlocks(int count, const std::string& idText);

// The session frame of one whole stroke of another participant on the page of that id: its
// samples all at one time, as a board message carries them.
std::string receivedStrokeFrame(int number, const std::string& pageIdText, int samples = 10);

// The document the meeting service sends for a page turned to or entered: page pageNo of that id
// text holding `strokes` finished strokes of 25 to 60 samples, as the service folds them, over
// the whole board.
std::string pageDocument(int pageNo, const std::string& idText, int strokes);
// The same in its session frame.
std::string pageDocumentFrame(int pageNo, const std::string& idText, int strokes);

}  // namespace VLBench
