/*
 * Cuts a growing sequence of samples into JSON messages. Until bind has accepted an action, send
 * does nothing. After that each send reads the sequence's tail, decides whether a batch is due and
 * leaves the writing to sendBatch, which moves m_sent, the index of the next sample to go out.
 */
#include "core/action/sequence_action_sender.h"

#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/point.h"

namespace VLCore {

template <typename T>
bool SequenceActionSender<T>::bind(BaseAction* action) {
    if (!action || !action->isSequenced()) return false;
    // isSequenced says nothing about the sample type; the cast is what checks T.
    m_sequence = dynamic_cast<SequencedAction<T>*>(action);
    if (!m_sequence) return false;
    return BaseActionSender::bind(action);
}

template <typename T>
void SequenceActionSender<T>::send() {
    if (!m_sequence) return;
    // Count and last type in one read: a terminal sample is either counted and seen, or neither,
    // so the message that carries it is always the last one.
    const auto tail = m_sequence->tail();
    const int count = static_cast<int>(tail.count);
    if (count == 0) return;
    if (isTerminalSample(tail.lastType)) {
        m_finished = true;
        if (count > m_sent) sendBatch(count - m_sent, true);
    } else if (count >= m_sent + kBatchSize) {
        // With 10 sent, 19 held samples send nothing and 20 send indexes 10 to 19.
        sendBatch(kBatchSize, false);
    }
}

template <typename T>
bool SequenceActionSender<T>::allSent() {
    // Measured against the samples held now, so true can turn false when the gesture appends more.
    return m_sequence && static_cast<int>(m_sequence->sampleCount()) == m_sent;
}

template <typename T>
void SequenceActionSender<T>::sendBatch(int count, bool last) {
    JsonData message;
    if (m_sent > 0) {
        m_sequence->writeFragmentHeader(message);
    } else {
        m_sequence->writeHeader(message);
    }
    message.value()["hasMoreData"] = !last;
    m_sequence->writeSamples(m_sent, m_sent + count, message);
    m_sent += count;
    sendMessage(message.toString());
}

template class SequenceActionSender<DataModel::StylusPoint>;
template class SequenceActionSender<Point>;
template class SequenceActionSender<DataModel::MatrixData>;

}  // namespace VLCore
