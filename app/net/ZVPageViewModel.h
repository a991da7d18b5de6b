#pragma once

#include "app/net/ZVError.h"

#include <functional>
#include <optional>

// Base of the view models of paged lists: the offset to ask the server for next.
class ZVPageViewModel {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    virtual ~ZVPageViewModel() = default;

    qint64 offset() const { return m_offset; }
    void setOffset(qint64 offset) { m_offset = offset; }

    // Subclasses call the base, then drop their loaded items.
    virtual void reset() { m_offset = 0; }
    bool isHaveMoreData() const { return m_offset > 0; }
    void reloadDataWith(Completion completion) {
        reset();
        loadMoreDataWith(std::move(completion));
    }
    // Loads the next page; calls the completion with the error, or with nothing on success.
    virtual void loadMoreDataWith(Completion completion) = 0;

private:
    qint64 m_offset = 0;
};
