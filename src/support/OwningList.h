// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>
#include <vector>

// A list of objects that frees the objects it holds when it is cleared or destroyed.
// Descendants (the parameter lists) append to List directly; the items keep
// their insertion order.
template <typename T> class OwningList
{
public:
    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    virtual ~OwningList() { clear(); }

    // Frees every held object, first to last, and empties the list.
    void clear()
    {
        // Free in insertion order; the vector alone would not promise an order.
        for (auto& item : m_list)
            item.reset();
        m_list.clear();
    }

    int count() const { return static_cast<int>(m_list.size()); }

protected:
    T& append(std::unique_ptr<T> item)
    {
        m_list.push_back(std::move(item));
        return *m_list.back();
    }

    std::vector<std::unique_ptr<T>> m_list;
};
