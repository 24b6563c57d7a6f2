#pragma once

#include <QHash>

#include <cstddef>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <shared_mutex>

// A dictionary that several threads may share: reads run together, a write runs alone.
// Writes finish before the call returns, so a read after a write on any thread sees it.
// `update` changes one entry atomically; its callable must not call back into the dictionary.
//
// It is also a collection of (key, value) elements, walked by position: startIndex(), endIndex(),
// indexAfter() and element(), or begin()/end() for range-for and the standard algorithms. Each
// step is a read of its own, so a walk is not one snapshot: another thread's write may fall between
// two steps. A position names the key it stands on; once a write has removed that key the position
// is stale, and reading it gives nothing and stepping from it gives the end. Iterate over
// contents() for a consistent picture.
template <class Key, class Value>
class ThreadSafeDictionary
{
public:
    struct Element
    {
        Key key;
        Value value;
        friend bool operator==(const Element &, const Element &) = default;
    };

    class Position
    {
    public:
        Position() = default; // the end
        friend bool operator==(const Position &, const Position &) = default;

    private:
        friend class ThreadSafeDictionary;
        explicit Position(Key key) : m_key(std::move(key)) {}
        std::optional<Key> m_key;
    };

    // An input iterator over the elements; it holds the element it stands on.
    class const_iterator
    {
    public:
        using iterator_concept = std::input_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using reference = const Element &;
        using pointer = const Element *;

        const_iterator() = default;
        const Element &operator*() const { return *m_element; }
        const Element *operator->() const { return &*m_element; }
        const_iterator &operator++()
        {
            m_element = m_dictionary->elementAfter(m_element->key);
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            if (!a.m_element || !b.m_element)
                return !a.m_element && !b.m_element;
            return a.m_element->key == b.m_element->key;
        }

    private:
        friend class ThreadSafeDictionary;
        const_iterator(const ThreadSafeDictionary *dictionary, std::optional<Element> element)
            : m_dictionary(dictionary), m_element(std::move(element))
        {
        }
        const ThreadSafeDictionary *m_dictionary = nullptr;
        std::optional<Element> m_element;
    };

    explicit ThreadSafeDictionary(QHash<Key, Value> contents = {}) : m_dictionary(std::move(contents)) {}
    ThreadSafeDictionary(const ThreadSafeDictionary &) = delete;
    ThreadSafeDictionary &operator=(const ThreadSafeDictionary &) = delete;

    // A copy of the whole contents; iterate over this.
    QHash<Key, Value> contents() const
    {
        std::shared_lock lock(m_mutex);
        return m_dictionary;
    }

    std::optional<Value> value(const Key &key) const
    {
        std::shared_lock lock(m_mutex);
        const auto it = m_dictionary.constFind(key);
        if (it == m_dictionary.cend())
            return std::nullopt;
        return *it;
    }

    bool contains(const Key &key) const
    {
        std::shared_lock lock(m_mutex);
        return m_dictionary.contains(key);
    }

    // Storing nothing removes the key.
    void setValue(const Key &key, std::optional<Value> value)
    {
        std::unique_lock lock(m_mutex);
        if (value)
            m_dictionary.insert(key, std::move(*value));
        else
            m_dictionary.remove(key);
    }

    void removeValue(const Key &key)
    {
        std::unique_lock lock(m_mutex);
        m_dictionary.remove(key);
    }

    void removeAll()
    {
        std::unique_lock lock(m_mutex);
        m_dictionary = {};
    }

    // Reads, changes and writes back one entry as one step; returns what `change` returns.
    template <class Change>
    auto update(const Key &key, Change &&change)
    {
        std::unique_lock lock(m_mutex);
        std::optional<Value> entry;
        if (const auto it = m_dictionary.constFind(key); it != m_dictionary.cend())
            entry = *it;
        struct WriteBack {
            QHash<Key, Value> &dictionary;
            const Key &key;
            std::optional<Value> &entry;
            ~WriteBack()
            {
                if (entry)
                    dictionary.insert(key, *entry);
                else
                    dictionary.remove(key);
            }
        } writeBack{m_dictionary, key, entry};
        return std::invoke(std::forward<Change>(change), entry);
    }

    qsizetype size() const
    {
        std::shared_lock lock(m_mutex);
        return m_dictionary.size();
    }

    bool isEmpty() const { return size() == 0; }

    Position startIndex() const { return positionOf(firstElement()); }

    Position endIndex() const { return Position(); }

    // The position after `position`; the end after the last element, after the end and after a
    // stale position.
    Position indexAfter(const Position &position) const
    {
        return position.m_key ? positionOf(elementAfter(*position.m_key)) : Position();
    }

    // The element at `position`; nothing at the end or at a stale position.
    std::optional<Element> element(const Position &position) const
    {
        if (!position.m_key)
            return std::nullopt;
        std::shared_lock lock(m_mutex);
        const auto it = m_dictionary.constFind(*position.m_key);
        if (it == m_dictionary.cend())
            return std::nullopt;
        return Element{it.key(), it.value()};
    }

    const_iterator begin() const { return const_iterator(this, firstElement()); }

    const_iterator end() const { return const_iterator(this, std::nullopt); }

private:
    static Position positionOf(const std::optional<Element> &element)
    {
        return element ? Position(element->key) : Position();
    }

    std::optional<Element> firstElement() const
    {
        std::shared_lock lock(m_mutex);
        if (m_dictionary.isEmpty())
            return std::nullopt;
        return Element{m_dictionary.cbegin().key(), m_dictionary.cbegin().value()};
    }

    // The element after `key` in one read: nothing when `key` is the last one or is gone.
    std::optional<Element> elementAfter(const Key &key) const
    {
        std::shared_lock lock(m_mutex);
        auto it = m_dictionary.constFind(key);
        if (it == m_dictionary.cend() || ++it == m_dictionary.cend())
            return std::nullopt;
        return Element{it.key(), it.value()};
    }

    mutable std::shared_mutex m_mutex;
    QHash<Key, Value> m_dictionary;
};
