#pragma once

#include "service/whiteboardsvc.h"

#include <QButtonGroup>
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTextEdit;

namespace mardusk::velorin::widget {

// The modal editor of a board text block, dimming the whole board window: five text colours, a
// font size from 30 to 80 pixels, clear, delete (when editing), cancel and accept. Accepting
// renders the text to its picture in the cache and hands the block to the board; nothing is
// sent before accept or a confirmed delete.
class textinput_dialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinFontSize = 30;
    static constexpr int kMaxFontSize = 80;

    textinput_dialog(QWidget* parent, bool editing, const QString& id, const QString& text,
                     const QString& textColor, const QString& backgroundColor, int fontSize,
                     const QString& targetId,
                     service::whiteboardsvc* board = service::whiteboardsvc::instance());

    QTextEdit* editor() const { return m_editor; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QPushButton* increaseButton() const { return m_increaseButton; }
    QPushButton* decreaseButton() const { return m_decreaseButton; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* acceptButton() const { return m_acceptButton; }
    const QButtonGroup& colorGroup() const { return m_colorGroup; }
    QWidget* panel() const { return m_panel; }

public slots:
    void increase_font_size();
    void decrease_font_size();
    void set_font_color(const QString& color);
    void on_clear_text_btn_clicked();
    void on_cancel_btn_clicked();
    void on_accept_btn_clicked();
    void on_delete_btn_clicked();
    void on_btn_group_btn_clicked(int id);
    void on_text_changed();

private:
    void buildInterface();
    QLayout* buildColorRow();
    QLayout* buildSizeRow();
    QLayout* buildButtonRow();
    void setFontSize(int size);

    service::whiteboardsvc* m_board;
    QWidget* m_panel = nullptr;
    QTextEdit* m_editor = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QPushButton* m_increaseButton = nullptr;
    QPushButton* m_decreaseButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QButtonGroup m_colorGroup;
    QStringList m_colors;
    bool m_editing;
    QString m_id;
    QString m_text;
    QColor m_backgroundColor;
    QColor m_textColor;
    int m_fontSize;
    QString m_targetId;
};

}  // namespace mardusk::velorin::widget
