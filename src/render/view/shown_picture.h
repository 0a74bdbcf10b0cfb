#pragma once

#include <memory>
#include <utility>

namespace VLRender {

class Context;

namespace Media {
class ImageSource;
}

namespace View {

// What a view shows of its picture in this frame.
enum class PictureStep {
    kLoading,    // nothing yet, or the budget dropped it: decoded again
    kDelivered,  // a new picture came: the view shows the source's frame from now on
    kShown,      // the picture shown so far stays
    kFailed,     // the file gives no picture
};

// No picture is shown larger than the board's screen, in device pixels (the board's size before
// there is one).
std::pair<int, int> screenPictureBox();

// One frame of a picture a view shows no larger than box, decoded from its file off the drawing
// thread: asks the context's queue for it, collects it once delivered, and tells the context's
// budget it was shown. The budget may shrink the box so that the pictures of one screen fit it
// together; a picture decoded for a box that since grew or shrank well past it is decoded again,
// the old one shown until the new one came. Never waits.
PictureStep stepPicture(Context& context, const std::shared_ptr<Media::ImageSource>& source,
                        std::pair<int, int> box);

}  // namespace View
}  // namespace VLRender
