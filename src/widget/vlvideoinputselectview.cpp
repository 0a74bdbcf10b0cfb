#include "widget/vlvideoinputselectview.h"

#include "conference/live_source_interface_x11.h"

#include <QGuiApplication>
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
}

void VLVideoInputSelectView::addVideoSource(live_source camera) {
    m_cameras.push_back(std::move(camera));
}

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
    if (m_windowEntry)
        connect(addChoice(QStringLiteral("直播窗口")), &QPushButton::clicked, this,
                &VLVideoInputSelectView::onWindowClicked);
    if (m_screenEntry)
        connect(addChoice(QStringLiteral("直播屏幕")), &QPushButton::clicked, this,
                &VLVideoInputSelectView::onDesktopClicked);
    for (size_t i = 0; i < m_cameras.size(); ++i)
        connect(addChoice(QString::fromStdString(m_cameras[i].name)), &QPushButton::clicked, this,
                [this, i] { onCameraClicked(static_cast<int>(i)); });
    connect(addChoice(QStringLiteral("取消")), &QPushButton::clicked, this,
            &VLVideoInputSelectView::onCancelClicked);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_choicePage);
    m_windowList = new VLWindowListView(m_windowSource.get(), this);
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
    emit video_source_selected(live_source(), true);
}

void VLVideoInputSelectView::onDesktopClicked() {
    live_source screen;
    screen.type = live_source::kScreen;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen.width = primary->geometry().width();
        screen.height = primary->geometry().height();
    }
    emit video_source_selected(screen, false);
}

void VLVideoInputSelectView::onWindowClicked() {
    m_pages->setCurrentIndex(1);
}

void VLVideoInputSelectView::onCameraClicked(int _index) {
    if (_index < 0 || _index >= static_cast<int>(m_cameras.size())) return;
    live_source camera = m_cameras[static_cast<size_t>(_index)];
    camera.width = kCameraWidth;
    camera.height = kCameraHeight;
    emit video_source_selected(camera, false);
}

void VLVideoInputSelectView::onWindowViewBack() {
    m_pages->setCurrentIndex(0);
}

void VLVideoInputSelectView::onWindowViewSelectedSource(live_source source) {
    emit video_source_selected(source, false);
}

void VLVideoInputSelectView::closeEvent(QCloseEvent* event) {
    onCancelClicked();
    QDialog::closeEvent(event);
}

}  // namespace mardusk::velorin::widget
