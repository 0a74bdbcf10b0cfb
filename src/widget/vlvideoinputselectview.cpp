/*
 * Offers a page of buttons for the cameras, the screen and the windows, with a second page that
 * lists the windows. Cameras and the two entries are set first, then initUi builds the buttons
 * from them. Whichever way the user goes, the outcome passes through answer, which marks the
 * dialog answered and emits the signal. The close and reject paths look at that mark, so that they
 * cancel only when nothing was reported, and each showing clears it.
 */
#include "widget/vlvideoinputselectview.h"

#include "conference/live_source_interface_x11.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

using ::velorin::conference::live_source;

constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 600;
constexpr int kChoiceMargin = 30;
constexpr int kButtonWidth = 200;
// A camera is shown at this size whatever it captures.
constexpr int kCameraWidth = 320;
constexpr int kCameraHeight = 240;

constexpr const char* kTitle = "选择视频源";
constexpr const char* kNoCameraText = "未找到摄像头";
constexpr const char* kNoScreenText = "未找到屏幕";

}  // namespace

VLVideoInputSelectView::VLVideoInputSelectView(
    QWidget* parent, std::shared_ptr<::velorin::conference::live_source_interface> windows)
    : QDialog(parent),
      m_windowSource(windows
                         ? std::move(windows)
                         : std::make_shared<::velorin::conference::live_source_interface_x11>()) {
    // Under the name the signals spell it with, for queued connections and spies.
    qRegisterMetaType<live_source>("::velorin::conference::live_source");
    setMinimumWidth(kMinimumWidth);
    setMinimumHeight(kMinimumHeight);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kTitle));
}

void VLVideoInputSelectView::addVideoSource(live_source camera) {
    m_cameras.push_back(std::move(camera));
}

// The minimum shrinks first, since resize cannot go below it: in a room of 360 by 500 the minimum
// of 400 by 600 becomes 360 by 500, and the dialog can then follow.
void VLVideoInputSelectView::fit_within(QSize room) {
    setMinimumSize(minimumSize().boundedTo(room));
    resize(size().boundedTo(room));
}

// Two cameras with the screen entry on and the window entry off give 3.
int VLVideoInputSelectView::sourceCount() const {
    return static_cast<int>(m_cameras.size()) + (m_screenEntry ? 1 : 0) + (m_windowEntry ? 1 : 0);
}

void VLVideoInputSelectView::initUi() {
    m_choicePage = new QWidget(this);
    auto* choices = new QVBoxLayout(m_choicePage);
    choices->setContentsMargins(kChoiceMargin, kChoiceMargin, kChoiceMargin, kChoiceMargin);
    auto addChoice = [&](const QString& text) {
        auto* button = new QPushButton(text, m_choicePage);
        button->setMinimumWidth(kButtonWidth);
        choices->addWidget(button);
        return button;
    };
    auto addNote = [&](const char* text) {
        auto* note = new QLabel(QString::fromUtf8(text), m_choicePage);
        note->setObjectName("source_note");
        note->setAlignment(Qt::AlignCenter);
        choices->addWidget(note);
    };
    if (m_windowEntry)
        connect(addChoice(QStringLiteral("直播窗口")), &QPushButton::clicked, this,
                &VLVideoInputSelectView::onWindowClicked);
    if (m_screenEntry) {
        QPushButton* screen = addChoice(QStringLiteral("直播屏幕"));
        connect(screen, &QPushButton::clicked, this, &VLVideoInputSelectView::onDesktopClicked);
        // Without a primary screen the choice stays visible but disabled, with a note that tells
        // why.
        if (!QGuiApplication::primaryScreen()) {
            screen->setEnabled(false);
            addNote(kNoScreenText);
        }
    }
    if (m_cameras.empty()) addNote(kNoCameraText);
    // Each button holds its camera's index, not a copy, so the order of m_cameras must stay as it
    // is here; a camera added later gets no button.
    for (size_t i = 0; i < m_cameras.size(); ++i)
        connect(addChoice(QString::fromStdString(m_cameras[i].name)), &QPushButton::clicked, this,
                [this, i] { onCameraClicked(static_cast<int>(i)); });
    connect(addChoice(QStringLiteral("取消")), &QPushButton::clicked, this,
            &VLVideoInputSelectView::onCancelClicked);
    // The choices keep together at the top however tall the dialog.
    choices->addStretch();

    m_pages = new QStackedWidget(this);
    // The page order matters: onWindowClicked shows index 1 and onWindowViewBack index 0.
    m_pages->addWidget(m_choicePage);
    m_windowList = new VLWindowListView(m_windowSource.get(), this);
    // The list's model exists from its constructor, so it can be filled before init_ui makes the
    // view.
    m_windowList->refresh();
    m_windowList->init_ui();
    connect(m_windowList, &VLWindowListView::onBackSelected, this,
            &VLVideoInputSelectView::onWindowViewBack);
    connect(m_windowList, &VLWindowListView::onSourceSelected, this,
            &VLVideoInputSelectView::onWindowViewSelectedSource);
    m_pages->addWidget(m_windowList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
}

void VLVideoInputSelectView::onCancelClicked() {
    // A cancel carries a default live_source; the flag marks it, not the source.
    answer(live_source(), true);
}

void VLVideoInputSelectView::onDesktopClicked() {
    live_source screen;
    screen.type = live_source::kScreen;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen.width = primary->geometry().width();
        screen.height = primary->geometry().height();
    }
    answer(screen, false);
}

void VLVideoInputSelectView::onWindowClicked() {
    m_pages->setCurrentIndex(1);
}

void VLVideoInputSelectView::onCameraClicked(int _index) {
    if (_index < 0 || _index >= static_cast<int>(m_cameras.size())) return;
    // Only this copy gets the fixed size; the stored camera keeps its own.
    live_source camera = m_cameras[static_cast<size_t>(_index)];
    camera.width = kCameraWidth;
    camera.height = kCameraHeight;
    answer(camera, false);
}

void VLVideoInputSelectView::onWindowViewBack() {
    m_pages->setCurrentIndex(0);
}

void VLVideoInputSelectView::onWindowViewSelectedSource(live_source source) {
    answer(source, false);
}

void VLVideoInputSelectView::answer(const live_source& source, bool is_cancel) {
    // Set before the signal: a directly connected owner may close the dialog inside it, and
    // closeEvent would otherwise report a cancel on top of the choice.
    m_answered = true;
    emit video_source_selected(source, is_cancel);
}

void VLVideoInputSelectView::showEvent(QShowEvent* event) {
    m_answered = false;
    QDialog::showEvent(event);
}

void VLVideoInputSelectView::closeEvent(QCloseEvent* event) {
    // QDialog's own closeEvent calls reject on a visible dialog, which lands in the override
    // below; the mark set by this cancel keeps that one from reporting again.
    if (!m_answered) onCancelClicked();
    QDialog::closeEvent(event);
}

void VLVideoInputSelectView::reject() {
    if (!m_answered) onCancelClicked();
    QDialog::reject();
}

}  // namespace mardusk::velorin::widget
