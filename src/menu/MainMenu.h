#pragma once

#include "core/hub/board_style.h"
#include "service/whiteboardsvc.h"

#include <QButtonGroup>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

class BrushMenu;
class DropdownToggleButton;

// A stand-alone tool menu: pen (opening the brush menu), eraser, document and image pickers,
// delete, save, voice call and leaving the single view. No window opens it; the meeting
// window's bars offer the same tools.
class MainMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 320;
    // Mode in which the pickers are hidden.
    static constexpr int kModeWithoutPickers = 1;

    MainMenu(int spacing, bool animated, int mode, QWidget* parent = nullptr,
             service::whiteboardsvc* board = service::whiteboardsvc::instance());

    // Inserts a picked file into the board; a file that cannot be read is logged and left out.
    void insertPickedFile(const QString& path);

    // A widget shown alone takes the pickers, save, delete and the voice call away; leaving it
    // brings back the tools the menu's mode shows.
    void setSingleViewMode(bool on);
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    void showSaveButton(bool show);
    // Clicks the pen button with its brush menu closed first.
    void clickPenButton();
    // The menu grows out of its corner when shown and shrinks into it when hidden.
    void animateShow();
    void animateHide();
    // Files may be picked unless the room is under permission control and the local user does
    // not present.
    static bool canPickFiles();
    void showTip(const QString& text);
    // What leaving the single view shows, without telling the board.
    void resetVisibility();

    DropdownToggleButton* penButton() const { return m_penButton; }
    DropdownToggleButton* eraserButton() const { return m_eraserButton; }
    QPushButton* documentPicker() const { return m_documentPicker; }
    QPushButton* imagePicker() const { return m_imagePicker; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* exitSingleViewButton() const { return m_exitSingleViewButton; }
    BrushMenu* brushMenu() const { return m_brushMenu; }
    const QPropertyAnimation& animation() const { return m_animation; }

signals:
    // Declared for the menu's users; the menu sets the board's tools itself and emits none of
    // these three.
    void EditModeChanged(VLCore::EditMode mode);
    void InkColorChanged(QString color);
    void InkSizeChanged(float value);
    void switchMeetingMode();
    void on_resource_inserted_into_whiteboard();

public slots:
    void close_popup_menus();
    void OnInkButtonToggled();
    void OnHighlighterButtonToggled(bool checked);
    void OnEraserButtonToggled(bool checked);
    void OnSelectionButtonToggled(bool checked);
    void OnFilePickerButtonClicked(bool checked);
    void OnimageFilePickerButtonClicked(bool checked);
    void remove_widget();
    void OnMeetingModel(bool checked);
    void onExitSingleViewClicked();
    void save_btn_onclicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* imageButton(const char* tooltip, const char* image, const char* hoverImage,
                             int size);
    void pickFile(QPushButton* picker, const QString& filter);
    void animateGeometry(const QRect& from, const QRect& to);

    service::whiteboardsvc* m_board;
    QPropertyAnimation m_animation;
    QButtonGroup m_toolGroup;
    // The pen button's drop-down, placed below the tools.
    BrushMenu* m_brushMenu;
    DropdownToggleButton* m_penButton;
    DropdownToggleButton* m_eraserButton;
    QPushButton* m_voiceCallButton = nullptr;
    QPushButton* m_saveButton;
    QPushButton* m_exitSingleViewButton;
    QPushButton* m_deleteButton;
    QLabel* m_voiceCallLabel = nullptr;
    QPushButton* m_documentPicker;
    QPushButton* m_imagePicker;
    bool m_animated;
    int m_mode;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::widget
