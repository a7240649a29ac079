#pragma once

#include "Error.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace wxa {

// The ordered, string-keyed collection used throughout. Keys are compared
// without regard to letter case. Adding a key that is present and fetching a
// key that is missing both fail; callers rely on both failures. The hot
// paths use the non-throwing forms (tryAdd, find, contains); add and item
// raise the collection errors for the callers that want them as errors.
template <typename T>
class KeyedCollection {
public:
    using Entry = std::pair<QString, T>;

    // Adds value under key at the end. Returns false, and changes nothing,
    // when the key is already present.
    bool tryAdd(const QString& key, T value) {
        const QString folded = fold(key);
        if (index_.contains(folded)) return false;
        index_.insert(folded, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }

    // Adds value under key; a present key raises the duplicate-key error.
    void add(const QString& key, T value) {
        if (!tryAdd(key, std::move(value))) throw duplicateKeyError(key);
    }

    // The item of key, or nullptr when the key is missing.
    const T* find(const QString& key) const {
        const auto it = index_.constFind(fold(key));
        return it == index_.cend() ? nullptr : &entries_[*it].second;
    }
    T* find(const QString& key) {
        const auto it = index_.constFind(fold(key));
        return it == index_.cend() ? nullptr : &entries_[*it].second;
    }

    // The item of key; a missing key raises the missing-key error.
    const T& item(const QString& key) const {
        if (const T* v = find(key)) return *v;
        throw missingKeyError(key);
    }

    bool contains(const QString& key) const { return index_.contains(fold(key)); }

    // Removes key; returns false when it was not there.
    bool remove(const QString& key) {
        const auto it = index_.constFind(fold(key));
        if (it == index_.cend()) return false;
        const qsizetype pos = *it;
        entries_.erase(entries_.begin() + pos);
        index_.erase(it);
        for (auto& p : index_)
            if (p > pos) --p;
        return true;
    }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    qsizetype count() const { return static_cast<qsizetype>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // Positional access in insertion order, 0-based.
    const Entry& at(qsizetype pos) const { return entries_.at(static_cast<size_t>(pos)); }

    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

private:
    static QString fold(const QString& key) { return key.toCaseFolded(); }

    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

}  // namespace wxa
