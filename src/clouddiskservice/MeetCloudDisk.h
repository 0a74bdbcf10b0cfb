#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace mardusk::velorin::widget {

class CommandBar;
class file_explorer;

// A cloud-disk panel around the file explorer; no window shows it. Its command bar is built but
// never placed.
class MeetCloudDisk : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 425;

    explicit MeetCloudDisk(QWidget* parent = nullptr);
    ~MeetCloudDisk() override;

    CommandBar* command_bar() const { return m_commands.get(); }
    file_explorer* explorer() const { return m_explorer; }

private:
    QVBoxLayout* m_layout;
    std::unique_ptr<CommandBar> m_commands;
    file_explorer* m_explorer;
};

}  // namespace mardusk::velorin::widget
