#pragma once

#include "app/net/ZVError.h"

#include <functional>
#include <optional>

// Base of the view models of paged lists: the offset to ask the server for next, and a count of
// resets so that a reply to a request sent before the last reset (a load-more still in flight
// when the list is pulled to refresh) can be recognised and dropped.
class ZVPageViewModel {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    virtual ~ZVPageViewModel() = default;

    qint64 offset() const { return m_offset; }
    void setOffset(qint64 offset) { m_offset = offset; }

    // Subclasses call the base, then drop their loaded items.
    virtual void reset() {
        m_offset = 0;
        ++m_generation;
    }
    bool isHaveMoreData() const { return m_offset > 0; }
    void reloadDataWith(Completion completion) {
        reset();
        loadMoreDataWith(std::move(completion));
    }
    // Loads the next page; calls the completion with the error, or with nothing on success.
    virtual void loadMoreDataWith(Completion completion) = 0;

protected:
    // Taken when a request is sent; a reply whose generation is no longer current changes
    // nothing, though its completion still runs.
    quint64 generation() const { return m_generation; }
    bool isCurrentGeneration(quint64 generation) const { return generation == m_generation; }

private:
    qint64 m_offset = 0;
    quint64 m_generation = 0;
};
