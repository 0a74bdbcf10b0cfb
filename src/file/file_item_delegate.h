#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace mardusk::velorin::widget {

// Draws a cloud-disk row: the file type's icon and the (shortened) name.
class file_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 360;
    static constexpr int kRowHeight = 50;
    static constexpr int kIconSize = 45;
    static constexpr int kIndent = 20;
    static constexpr int kFontPoints = 10;
    // Names from this length on show their ends only.
    static constexpr int kLongName = 25;
    static constexpr int kNameEnd = 10;

    explicit file_item_delegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    const QPixmap& icon_of(bool isDir, int type) const;
    static QString shown_name(const QString& name);

private:
    QPixmap m_folder;
    QPixmap m_word;
    QPixmap m_presentation;
    QPixmap m_spreadsheet;
    QPixmap m_pdf;
    QPixmap m_picture;
    QPixmap m_unknown;
};

}  // namespace mardusk::velorin::widget
