/*
 * Paints a row in two passes: the base class first, then a style item filled by hand with the icon
 * and the shortened name from the model's own roles. Icons are loaded once in the constructor and
 * picked by the directory flag, then by type code. Row size is fixed, whatever the name's length.
 */
#include "file/file_item_delegate.h"

#include "file/dir_model.h"

#include <QApplication>
#include <QPainter>

namespace mardusk::velorin::widget {

using file::model::dir_model;

file_item_delegate::file_item_delegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_folder(":/assets/clouddisk_icon_folder.png"),
      m_word(":/assets/clouddisk_icon_word.png"),
      m_presentation(":/assets/clouddisk_icon_ppt.png"),
      m_spreadsheet(":/assets/clouddisk_icon_excel.png"),
      m_pdf(":/assets/clouddisk_icon_pdf.png"),
      m_picture(":/assets/clouddisk_icon_picture.png"),
      m_unknown(":/assets/clouddisk_icon_unknown.png") {}

const QPixmap& file_item_delegate::icon_of(bool isDir, int type) const {
    using namespace file::model;
    // Tested before the type, which says nothing useful here: a directory keeps type_other, and
    // the back row reports 0, the code of type_word.
    if (isDir) return m_folder;
    switch (type) {
        case type_word:
            return m_word;
        case type_presentation:
            return m_presentation;
        case type_spreadsheet:
            return m_spreadsheet;
        case type_pdf:
            return m_pdf;
        case type_picture:
            return m_picture;
        default:
            return m_unknown;
    }
}

QString file_item_delegate::shown_name(const QString& name) {
    // A name of 24 characters is shown whole; one of 25 becomes 10 + 3 + 10 = 23.
    if (name.size() < kLongName) return name;
    return name.left(kNameEnd) + "..." + name.right(kNameEnd);
}

void file_item_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The model gives no display or decoration data, so this pass leaves the name and icon to the
    // second one.
    QStyledItemDelegate::paint(painter, option, index);
    // A copy, because the option is const and the changes below are meant for the second pass
    // only.
    QStyleOptionViewItem item(option);
    // Moves only the left edge: the item gets 20 narrower and its right edge stays put.
    item.rect.setLeft(item.rect.left() + kIndent);
    item.icon = QIcon(icon_of(index.data(dir_model::is_dir_role).toBool(),
                              index.data(dir_model::type_role).toInt()));
    item.text = shown_name(index.data(dir_model::name_role).toString());
    item.font.setPointSize(kFontPoints);
    item.decorationSize = QSize(kIconSize, kIconSize);
    item.decorationPosition = QStyleOptionViewItem::Left;
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The style draws an icon and text only when these flags are set, and the model's empty roles
    // did not set them.
    item.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    item.showDecorationSelected = true;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter);
}

QSize file_item_delegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kRowWidth, kRowHeight};
}

}  // namespace mardusk::velorin::widget
