#pragma once
// The 1-based list that holds the program's process-wide tables.

#include "platform/runtime.h"

#include <cstdint>
#include <optional>
#include <vector>

/// List-index error codes.
inline constexpr int ErrorIndexAboveCount = 1;
inline constexpr int ErrorIndexBelowOne = 4;

template <typename T> class List {
public:
    /// The number of elements.
    std::int32_t count() const { return std::int32_t(m_items.size()); }

    /// The element at 1-based position i; an index below 1 or past the end is a fatal error.
    const T& at(std::int32_t i) const
    {
        if (i < 1)
            ReportRuntimeError(ErrorIndexBelowOne);
        if (i > count())
            ReportRuntimeError(ErrorIndexAboveCount);
        return m_items[std::size_t(i - 1)];
    }

    /// Adds one element at the end.
    void append(T element) { m_items.push_back(std::move(element)); }

    /// Replaces the whole list by a copy of the constant list: the new elements are made first,
    /// then the old ones are released in position order.
    void replaceByCopy(const std::vector<T>& constants)
    {
        std::vector<T> fresh(constants.begin(), constants.end());
        free();
        m_items = std::move(fresh);
    }

    /// Releases every element in position order, then the storage.
    void free()
    {
        for (auto& item : m_items)
            item = T();
        std::vector<T>().swap(m_items);
    }

private:
    std::vector<T> m_items;
};

/// A list of texts: each element is a text of its own, or absent.
using TextList = List<std::optional<Text>>;
