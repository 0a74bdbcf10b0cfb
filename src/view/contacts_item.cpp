/*
 * Makes a list row that finds its own head picture: from the avatar folder if the account's file
 * is there, else by a download into that same file. Either way set_profile_photo loads the file
 * and sets the decoration when the picture arrives, so a row can be shown before its picture is
 * ready.
 */
#include "view/contacts_item.h"

#include "network/httpclient.h"
#include "util/app_paths.h"
#include "util/file_names.h"
#include "util/image_helpers.h"
#include "util/picture_decode.h"

#include <QFile>
#include <QImage>
#include <QPointer>

namespace mardusk::velorin::view {

namespace {

constexpr int kPhotoSize = 30;

}  // namespace

contacts_item::contacts_item(QString accountId, QString headPic)
    : m_accountId(std::move(accountId)), m_headPic(std::move(headPic)) {
    setSelectable(false);
    setEditable(false);
    // The file name depends on the account alone, so rows for the same account share one picture
    // file.
    const QString target = util::avatar_dir() + util::id_file_name(m_accountId);
    if (QFile::exists(target)) {
        set_profile_photo(target);
        return;
    }
    // A reply that comes after the row is gone finds nothing to change.
    QPointer<contacts_item> self(this);
    network::httpclient::instance()->download_file(
        target, m_headPic,
        [self](QString path) {
            if (self) self->set_profile_photo(path);
        },
        {}, util::kMaxPictureBytes);
}

// The constructor looks the picture up again for the copy; only the text has to be carried over.
// The caller owns the copy.
contacts_item* contacts_item::clone() const {
    auto* copy = new contacts_item(m_accountId, m_headPic);
    copy->setText(text());
    return copy;
}

void contacts_item::set_profile_photo(const QString& filepath) {
    util::load_picture_later(
        filepath, QSize(kPhotoSize, kPhotoSize), this, [this](const QImage& photo) {
            // A picture that cannot be loaded leaves the row's decoration as it was.
            if (photo.isNull()) return;
            setData(util::make_round_image(photo.scaled(kPhotoSize, kPhotoSize,
                                                        Qt::IgnoreAspectRatio,
                                                        Qt::FastTransformation)),
                    Qt::DecorationRole);
        });
}

}  // namespace mardusk::velorin::view
