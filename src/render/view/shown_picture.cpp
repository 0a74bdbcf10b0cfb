/*
 * Moves a view's picture one step further each time a frame is drawn, without waiting for the
 * decoder. The source's state decides the step: a decode asked for in one call is collected by a
 * later one, and the view learns from the answer whether to take a new frame, keep the old one or
 * show nothing yet.
 */
#include "render/view/shown_picture.h"

#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/media/frame.h"
#include "render/media/image_size_probe.h"
#include "render/media/image_source.h"
#include "render/media/picture_budget.h"
#include "render/scene/main_screen.h"

#include <algorithm>

namespace VLRender::View {

namespace {

// A box grown well past the size a picture was decoded for shows it coarse, a picture well
// larger than its box holds memory the other pictures need: it is decoded again. Smaller steps
// (a window's edge dragged) are not worth a decode.
bool worthDecodingAgain(Media::ImageSource& source, const std::pair<int, int>& box) {
    // Whole numbers stand for a factor of 1.25: a picture decoded for a width of 800 is decoded
    // again from a box of 1001, not at 1000. Shrinking is judged by the frame's real size, so a
    // small picture in a large box is not decoded again just because the box shrinks.
    const auto decodedFor = source.getDecodeBox();
    if (box.first * 4 > decodedFor.first * 5 || box.second * 4 > decodedFor.second * 5) return true;
    const auto frame = source.getFrame();
    return frame &&
           (frame->getWidth() * 4 > box.first * 5 || frame->getHeight() * 4 > box.second * 5);
}

}  // namespace

std::pair<int, int> screenPictureBox() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    std::pair<int, int> size(VLCore::ChannelBoard::kDefaultBoardWidth,
                             VLCore::ChannelBoard::kDefaultBoardHeight);
    if (screen && screen->getWidth() > 0 && screen->getHeight() > 0)
        size = {screen->getWidth(), screen->getHeight()};
    else if (board)
        size = board->getBoardSize();
    // The lower limit keeps a side from being zero or negative, the upper one bounds the size of a
    // decode.
    const auto side = [](int length) { return std::clamp(length, 1, Media::kMaxShownPictureSide); };
    return {side(size.first), side(size.second)};
}

PictureStep stepPicture(Context& context, const std::shared_ptr<Media::ImageSource>& source,
                        std::pair<int, int> box) {
    auto& budget = context.getPictureBudget();
    switch (source->getState()) {
        case Media::BaseSource::kPresent: {
            budget.shown(source);
            const auto [width, height] = budget.fitBox(box);
            source->decode(context.getPictureQueue(), width, height);
            return PictureStep::kLoading;
        }
        case Media::BaseSource::kDecoding: {
            const bool came = source->collect();
            // The state is read after collect(), since a finished decode may have ended in
            // failure.
            if (came && source->getState() == Media::BaseSource::kFailed)
                return PictureStep::kFailed;
            budget.shown(source);
            if (came) return PictureStep::kDelivered;
            // A frame left from an earlier decode stays on show while its replacement is being
            // made.
            return source->getFrame() ? PictureStep::kShown : PictureStep::kLoading;
        }
        case Media::BaseSource::kReady: {
            budget.shown(source);
            const auto fitted = budget.fitBox(box);
            // The answer is still kShown after asking for a new decode: the new frame is reported
            // by a later call, as kDelivered.
            if (worthDecodingAgain(*source, fitted))
                source->decode(context.getPictureQueue(), fitted.first, fitted.second);
            return PictureStep::kShown;
        }
        case Media::BaseSource::kFailed:
            return PictureStep::kFailed;
        default:
            return PictureStep::kLoading;
    }
}

}  // namespace VLRender::View
