#pragma once

#include <QHash>

#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>

// A dictionary that several threads may share: reads run together, a write runs alone.
// Writes finish before the call returns, so a read after a write on any thread sees it.
// `update` changes one entry atomically; its callable must not call back into the dictionary.
template <class Key, class Value>
class ThreadSafeDictionary
{
public:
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

private:
    mutable std::shared_mutex m_mutex;
    QHash<Key, Value> m_dictionary;
};
