/*
 * Builds a tool menu and turns its buttons into calls on the board. The pen and eraser share an
 * exclusive group and set the edit mode, while save, delete and leaving the single view call the
 * board directly. Both pickers go through pickFile, which checks permission, asks for a file and
 * passes it to insertPickedFile. The constructor's animated flag decides both how the brush menu
 * is placed and whether the voice call widgets exist, so code using those must allow for null.
 */
#include "menu/MainMenu.h"

#include "app/app_identity.h"
#include "menu/BrushMenu.h"
#include "menu/DropdownToggleButton.h"
#include "menu/operate_permission.h"
#include "util/file_dialog_folder.h"
#include "util/logger.h"
#include "widget/local_picture.h"
#include "widget/styled_widget.h"

#include <QDebug>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

constexpr int kToolSize = 30;
constexpr int kAnimationMs = 100;
// Where the brush menu opens below the button row.
constexpr int kDropdownOffset = 124;
constexpr int kAnimatedDropdownOffset = 80;

}  // namespace

MainMenu::MainMenu(int spacing, bool animated, int mode, QWidget* parent,
                   service::whiteboardsvc* board)
    : QWidget(parent),
      m_board(board),
      m_animation(this, "geometry"),
      m_animated(animated),
      m_mode(mode),
      m_logger(util::logger::make("MainMenu")) {
    m_animation.setDuration(kAnimationMs);
    setObjectName("MainMenu");
    setStyleSheet(
        "QWidget#MainMenu{background-color:rgb(255,255,255);border-color:rgb(204,204,204);"
        "border-style:solid;border-width:1px;}");
    setFixedSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The brush menu has to exist before the pen button, whose constructor hides it and reads its
    // size.
    m_brushMenu = new BrushMenu(nullptr, m_board);
    m_penButton = new DropdownToggleButton(m_brushMenu, "mpenbS.png", "mpenb.png", kToolSize);
    m_penButton->setToolTip("画笔");
    m_penButton->setDropdownParent(parent);
    // With "right" the position is used whole, so y is the button's own y plus 80 + 100. With "up"
    // only y = 124 counts, because the button supplies x.
    const int offset = animated ? kAnimatedDropdownOffset : kDropdownOffset;
    if (animated) {
        m_penButton->setDirection("right");
        m_penButton->setDropdownPos(QPoint(100, m_penButton->y() + offset + 100));
    } else {
        m_penButton->setDirection("up");
        m_penButton->setDropdownPos(QPoint(0, offset));
    }
    // Replaces the size the button read from the brush menu when it was constructed.
    m_penButton->setDropdownSize(QSize(400, 240));
    m_penButton->setChecked(false);
    // The button connected its own clicked handler in its constructor, and Qt runs slots in
    // connection order. The brush menu is therefore already shown or hidden when
    // OnInkButtonToggled tests its visibility.
    connect(m_penButton, &QPushButton::clicked, this, &MainMenu::OnInkButtonToggled);

    m_eraserButton =
        new DropdownToggleButton(nullptr, "EraserSelected.png", "Eraser.png", kToolSize);
    m_eraserButton->setToolTip("橡皮");
    // Uses toggled rather than clicked, so checking the eraser from code switches the board's mode
    // too.
    connect(m_eraserButton, &QPushButton::toggled, this, &MainMenu::OnEraserButtonToggled);

    m_saveButton = imageButton("保存", "save.png", "save_hover.png", kToolSize);
    m_saveButton->hide();
    connect(m_saveButton, &QPushButton::clicked, this, &MainMenu::save_btn_onclicked);
    m_deleteButton = imageButton("删除", "delete.png", "delete_hover.png", kToolSize);
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &MainMenu::remove_widget);
    m_documentPicker = imageButton("上传文档", "Resource.png", "ResourceSelected.png", kToolSize);
    connect(m_documentPicker, &QPushButton::clicked, this, &MainMenu::OnFilePickerButtonClicked);
    m_imagePicker = imageButton("上传图片", "image.png", "imageselect.png", kToolSize);
    connect(m_imagePicker, &QPushButton::clicked, this, &MainMenu::OnimageFilePickerButtonClicked);
    // Save and delete start hidden in every mode; the mode affects the pickers alone.
    if (m_mode == kModeWithoutPickers) {
        m_documentPicker->hide();
        m_imagePicker->hide();
    }

    // QButtonGroup is exclusive by default. Checking the eraser unchecks the pen, whose toggled
    // signal then closes the brush menu, and clicking an already checked pen leaves it checked.
    m_toolGroup.addButton(m_penButton);
    m_toolGroup.addButton(m_eraserButton);

    m_exitSingleViewButton = new QPushButton;
    m_exitSingleViewButton->setFixedSize(24, 24);
    m_exitSingleViewButton->setStyleSheet(
        "QPushButton{border-radius:22px;border-image:url(:/assets/close.png);}"
        "QPushButton:hover{border-image:url(:/assets/close.png);}");
    m_exitSingleViewButton->setFlat(true);
    m_exitSingleViewButton->hide();
    connect(m_exitSingleViewButton, &QPushButton::clicked, this,
            &MainMenu::onExitSingleViewClicked);

    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addStretch();
    for (QWidget* tool :
         std::initializer_list<QWidget*>{m_penButton, m_eraserButton, m_imagePicker,
                                         m_documentPicker, m_deleteButton, m_saveButton})
        row->addWidget(tool);
    row->addStretch();
    auto* outerRow = new QHBoxLayout;
    outerRow->addLayout(row);
    auto* box = new QVBoxLayout(this);
    // The tools were created without a parent. Joining the box installed on this widget makes them
    // its children, so they are deleted with it.
    box->addLayout(outerRow);
    box->addWidget(m_brushMenu);

    // In an animated menu the voice call pointers stay null. Otherwise they go in at index 0,
    // ahead of the tools.
    if (!m_animated) {
        m_voiceCallButton = imageButton("语音通话", "Oval 4.png", "Oval 4.png", kToolSize);
        m_voiceCallButton->setCheckable(true);
        connect(m_voiceCallButton, &QPushButton::clicked, this, &MainMenu::OnMeetingModel);
        m_voiceCallLabel = new QLabel("语音通话");
        auto* voice = new QVBoxLayout;
        voice->addStretch();
        voice->addWidget(m_voiceCallButton, 0, Qt::AlignCenter);
        voice->addWidget(m_voiceCallLabel, 0, Qt::AlignCenter);
        voice->addStretch();
        auto* front = new QHBoxLayout;
        front->setContentsMargins(0, 19, 7, 0);
        front->addLayout(voice);
        front->addWidget(m_exitSingleViewButton);
        outerRow->insertLayout(0, front);
    }
}

// The returned button has no parent; the caller's layout has to give it one. Passing both names in
// one arg call fills %1 and %2 together, so a percent sign in the first name is not taken for a
// placeholder.
QPushButton* MainMenu::imageButton(const char* tooltip, const char* image, const char* hoverImage,
                                   int size) {
    auto* button = new QPushButton;
    button->setToolTip(tooltip);
    button->setFixedSize(size, size);
    button->setStyleSheet(QString("QPushButton{border-image:url(:/assets/%1);}"
                                  "QPushButton:hover{border-image:url(:/assets/%2);}")
                              .arg(image, hoverImage));
    button->setFlat(true);
    return button;
}

void MainMenu::OnInkButtonToggled() {
    // The pen button opens and closes its brush menu itself; an opened one draws ink.
    if (m_brushMenu->isVisible()) m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
}

void MainMenu::OnHighlighterButtonToggled(bool checked) {
    // The highlighter draws ink too, with its own pen style.
    if (checked) m_board->set_edit_mode(VLCore::kEditInk);
}

// Unchecking sends nothing: the tool selected next sets its own mode.
void MainMenu::OnEraserButtonToggled(bool checked) {
    if (checked) m_board->set_edit_mode(service::whiteboardsvc::kEraserEditMode);
}

void MainMenu::OnSelectionButtonToggled(bool checked) {
    if (checked) m_board->set_edit_mode(VLCore::kEditSelection);
}

void MainMenu::OnFilePickerButtonClicked(bool) {
    pickFile(m_documentPicker, "文档 (*.pdf *.doc *.docx *.xls *.xlsx *.ppt *.pptx)");
}

void MainMenu::OnimageFilePickerButtonClicked(bool) {
    pickFile(m_imagePicker, "图片 (*.png *.bmp *.jpg *.jpeg)");
}

bool MainMenu::canPickFiles() {
    return user_may_operate();
}

void MainMenu::showTip(const QString& text) {
    show_refusal_tip(this, text);
}

// The refusal tip is tied to the picker that was clicked, and no dialog opens in that case.
void MainMenu::pickFile(QPushButton* picker, const QString& filter) {
    if (!canPickFiles()) {
        show_refusal_tip(picker);
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, "打开文件", util::open_dialog_folder(), filter);
    // A cancelled dialog returns an empty path, which is handed over here as well but is not
    // inserted.
    util::remember_picked_file(path);
    if (!path.isEmpty()) insertPickedFile(path);
}

void MainMenu::insertPickedFile(const QString& path) {
    // The insertion itself happens inside this log statement, so removing the log would stop files
    // being inserted. The QPointer becomes null if the menu is destroyed before the callback runs,
    // and the signal is emitted only when the refusal text is empty.
    qInfo() << "resourceId:"
            << widget::insert_local_picture(
                   m_board, path, widget::kLocalPictureRect,
                   [menu = QPointer<MainMenu>(this)](const QString& refusal) {
                       if (menu && refusal.isEmpty())
                           emit menu->on_resource_inserted_into_whiteboard();
                   });
}

void MainMenu::remove_widget() {
    QMessageBox box(QMessageBox::NoIcon, app::kAppTitle, "确定删除?",
                    QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes, including closing the box, leaves the board unchanged.
    if (box.exec() == QMessageBox::Yes) m_board->remove_widget();
}

void MainMenu::save_btn_onclicked() {
    m_board->save_board();
}

void MainMenu::OnMeetingModel(bool) {
    emit switchMeetingMode();
}

void MainMenu::onExitSingleViewClicked() {
    resetVisibility();
    m_board->exit_single_view();
}

// Shows both pickers whatever m_mode is, which is why setSingleViewMode(false) sets their
// visibility again after calling this.
void MainMenu::resetVisibility() {
    m_exitSingleViewButton->hide();
    m_documentPicker->show();
    m_imagePicker->show();
    m_saveButton->hide();
    m_deleteButton->hide();
    m_brushMenu->hide();
}

// Leaving with mode 1 hides the pickers again, and with any other mode they stay shown. Save and
// delete stay hidden after leaving, until showSaveButton or other code shows them.
void MainMenu::setSingleViewMode(bool on) {
    if (!on) {
        resetVisibility();
        const bool pickers = m_mode != kModeWithoutPickers;
        m_documentPicker->setVisible(pickers);
        m_imagePicker->setVisible(pickers);
        for (QWidget* voice : std::initializer_list<QWidget*>{m_voiceCallButton, m_voiceCallLabel})
            if (voice) voice->show();
        return;
    }
    // The null check is for the voice call widgets, which an animated menu does not create.
    for (QWidget* tool :
         std::initializer_list<QWidget*>{m_documentPicker, m_imagePicker, m_saveButton,
                                         m_deleteButton, m_voiceCallButton, m_voiceCallLabel})
        if (tool) tool->hide();
}

void MainMenu::showSaveButton(bool show) {
    m_saveButton->setVisible(show);
}

// The group keeps a checked pen checked, so the click reports checked whether or not the pen was
// selected before, and the brush menu ends up open. Hiding it first does not change the check.
void MainMenu::clickPenButton() {
    m_penButton->showDropdown(false);
    m_penButton->click();
}

// Only the drop-down closes; the pen button stays checked and the board keeps its edit mode.
void MainMenu::close_popup_menus() {
    m_penButton->showDropdown(false);
}

void MainMenu::animateShow() {
    animateGeometry(QRect(x(), y(), 0, 0), geometry());
}

void MainMenu::animateHide() {
    animateGeometry(geometry(), QRect(x(), y(), 0, 0));
}

void MainMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_animated) animateShow();
}

// Closing the brush menu explicitly also clears the button's open flag. As a child that was shown,
// it would otherwise reappear with the menu at the next show.
void MainMenu::hideEvent(QHideEvent* event) {
    m_penButton->showDropdown(false);
    if (m_animated) animateHide();
    QWidget::hideEvent(event);
}

// Stopping first ends a run still in progress, so a hide soon after a show does not change the
// values of a running animation. The new run then starts at the given rectangle.
void MainMenu::animateGeometry(const QRect& from, const QRect& to) {
    m_animation.stop();
    m_animation.setStartValue(from);
    m_animation.setEndValue(to);
    m_animation.start();
}

void MainMenu::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
