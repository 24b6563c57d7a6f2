/*
 * Keeps a stack of frames with recorded defaults for each thread, and a flag that says whether
 * lookups may use them. Recording appends to the top frame, lookups read its first entry, and
 * consuming removes that entry, so entries must be consumed in the order they were recorded. The
 * scope classes remember the stack's depth when they start and cut back to it when they end, which
 * keeps one record's leftovers away from the next.
 */
#include "json/RecordedDefaults.h"

#include <QTimeZone>

namespace superjson {

namespace {

struct RecordingState
{
    bool recording = false;
    std::vector<RecordingFrame> stack;
};

RecordingState &state()
{
    thread_local RecordingState s;
    return s;
}

} // namespace

bool currentThreadIsRecordingDefaults()
{
    return state().recording;
}

void setCurrentThreadIsRecordingDefaults(bool recording)
{
    state().recording = recording;
}

const std::vector<RecordingFrame> &currentThreadRecordedValueStack()
{
    return state().stack;
}

const RecordedDefault *currentRecordedDefault()
{
    const auto &stack = state().stack;
    if (stack.empty() || stack.back().empty())
        return nullptr;
    return &stack.back().front();
}

void recordDefault(std::any value, std::vector<std::string> codingKeys)
{
    RecordingState &s = state();
    // Recording switches the flag off, so the new entry stays out of lookups until the flag is set
    // again.
    s.recording = false;
    if (s.stack.empty())
        s.stack.emplace_back();
    s.stack.back().push_back(RecordedDefault{std::move(value), std::move(codingKeys)});
}

void beginRecordingFrame()
{
    auto &stack = state().stack;
    // An empty top frame is reused, so repeated calls don't pile up empty frames.
    if (stack.empty() || !stack.back().empty())
        stack.emplace_back();
}

void consumeRecordedDefault()
{
    auto &stack = state().stack;
    auto dropEmpty = [&stack] {
        while (!stack.empty() && stack.back().empty())
            stack.pop_back();
    };
    // Empty frames are dropped before and after the removal. With frames [a, b] and [], the empty
    // one goes, then a, and b is the next default.
    dropEmpty();
    if (!stack.empty())
        stack.back().erase(stack.back().begin());
    dropEmpty();
}

void discardRecordedDefaults(std::size_t count)
{
    for (std::size_t i = 0; i < count && !state().stack.empty(); ++i)
        consumeRecordedDefault();
}

namespace detail {

RecordFrameScope::RecordFrameScope() : m_depth(state().stack.size())
{
    beginRecordingFrame();
    // With two frames and a non-empty top, the depth becomes 3 and the frame counts as opened;
    // with an empty top it stays 2 and is shared.
    m_opened = state().stack.size() > m_depth;
}

RecordFrameScope::~RecordFrameScope()
{
    auto &stack = state().stack;
    if (m_opened) {
        // Consuming the last entry may already have removed the frame, so the size is checked
        // first.
        if (stack.size() > m_depth)
            stack.resize(m_depth);
    } else if (stack.size() == m_depth) {
        // An empty top frame was reused: what is in it now is this record's.
        stack.back().clear();
    }
}

SetAsideRecordings::SetAsideRecordings() : m_depth(state().stack.size()), m_recording(state().recording)
{
    // Pushed even over an empty top frame, so that new entries can't land in a frame that was
    // there before.
    state().stack.emplace_back();
}

SetAsideRecordings::~SetAsideRecordings()
{
    if (state().stack.size() > m_depth)
        state().stack.resize(m_depth);
    state().recording = m_recording;
}

std::size_t SetAsideRecordings::recordedCount() const
{
    const auto &stack = state().stack;
    std::size_t count = 0;
    // Counts across all frames above the saved depth, since nested records may have opened more.
    for (std::size_t i = m_depth; i < stack.size(); ++i)
        count += stack[i].size();
    return count;
}

} // namespace detail

void resetCurrentThreadRecordedDefaults()
{
    state().stack.clear();
    state().recording = false;
}

Json recordedDefaultContainer(const Json &fallback)
{
    if (currentThreadIsRecordingDefaults()) {
        if (const RecordedDefault *entry = currentRecordedDefault()) {
            if (const Json *value = std::any_cast<Json>(&entry->defaultValue)) {
                // A recorded array can't replace an object fallback, or the reverse, so callers
                // get the kind they passed in.
                if ((fallback.is_object() && value->is_object()) || (fallback.is_array() && value->is_array()))
                    return *value;
            }
        }
    }
    return fallback;
}

QDateTime referenceDate()
{
    // 978307200 seconds are 11323 days of 86400 seconds after the start of 1970.
    return QDateTime::fromSecsSinceEpoch(978307200, QTimeZone::utc());
}

QDateTime epochDate()
{
    return QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
}

QUrl emptyFileURL()
{
    return QUrl();
}

} // namespace superjson
