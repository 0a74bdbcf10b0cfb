#pragma once

namespace VLCore::Command {

// One change of the board's views, carried to the render thread: posted to the channel board
// from any thread, run there just before the next frame.
class BaseCommand {
public:
    virtual ~BaseCommand() = default;
    // Runs on the render thread with the board's queue locked: never posts another command.
    virtual void execute() = 0;
};

}  // namespace VLCore::Command
