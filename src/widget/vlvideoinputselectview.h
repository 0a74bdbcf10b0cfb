#pragma once

#include "conference/live_source.h"
#include "widget/vlwindowlistview.h"

#include <QDialog>

#include <memory>
#include <vector>

class QStackedWidget;

namespace mardusk::velorin::widget {

// Asks which local video to share: a camera, the whole screen or another program's window.
// Every choice is reported once through video_source_selected; the owner closes the dialog.
class VLVideoInputSelectView : public QDialog {
    Q_OBJECT
public:
    // The window list comes from the desktop unless a source is given.
    explicit VLVideoInputSelectView(
        QWidget* parent,
        std::shared_ptr<::velorin::conference::live_source_interface> windows = nullptr);

    void addVideoSource(::velorin::conference::live_source camera);
    void setDesktopSourceEnabled(bool enabled) { m_screenEntry = enabled; }
    void setWindowSourceEnabled(bool enabled) { m_windowEntry = enabled; }
    int sourceCount() const;
    // Never larger than the room (the window it opens over), so that it shows whole.
    void fit_within(QSize room);
    // Builds both pages; called after the cameras and entries are set.
    void initUi();

    QStackedWidget* pages() const { return m_pages; }
    QWidget* choice_page() const { return m_choicePage; }
    VLWindowListView* window_list() const { return m_windowList; }

signals:
    void video_source_selected(::velorin::conference::live_source source, bool is_cancel);

public slots:
    void onCancelClicked();
    void onDesktopClicked();
    void onWindowClicked();
    void onCameraClicked(int _index);
    void onWindowViewBack();
    void onWindowViewSelectedSource(::velorin::conference::live_source source);

    // Escape cancels, as the close button does.
    void reject() override;

protected:
    // Closing without a choice cancels; the owner's closing after a choice adds nothing.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reports the choice; each showing of the dialog is answered once, by a choice or a cancel.
    void answer(const ::velorin::conference::live_source& source, bool is_cancel);

    bool m_answered = false;
    std::vector<::velorin::conference::live_source> m_cameras;
    bool m_screenEntry = false;
    bool m_windowEntry = false;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_choicePage = nullptr;
    VLWindowListView* m_windowList = nullptr;
    std::shared_ptr<::velorin::conference::live_source_interface> m_windowSource;
};

}  // namespace mardusk::velorin::widget
