#pragma once

namespace VLRender {
class Transform;
}

namespace VLRender::Animation {

// One timed step of an animation chain; times are milliseconds.
class BaseAnimation {
public:
    virtual ~BaseAnimation() = default;

    // Writes the target for `elapsed` milliseconds into the chain.
    virtual void apply(Transform* target, int elapsed) = 0;
    // Writes the step's end state.
    virtual void finish(Transform* target) = 0;

    int getDuration() const { return m_duration; }
    void setDuration(int duration) { m_duration = duration; }
    int getStartOffset() const { return m_startOffset; }
    void setStartOffset(int offset) { m_startOffset = offset; }

private:
    int m_duration = 0;
    int m_startOffset = 0;
};

}  // namespace VLRender::Animation
