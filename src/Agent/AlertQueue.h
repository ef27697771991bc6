#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_set>
#include <utility>

// The items one alert window is handed, shown one at a time in the order they
// came: an item that comes while another is shown waits its turn, and one equal
// to an item shown or waiting is that same alert and is dropped (looked up by the
// item's hash, so a flood of thousands stays cheap). A round runs from the first
// item shown to the last one dealt with.
template <typename Item>
class AlertQueue {
public:
    // The item to show now, or none when one is shown already (`item` waits).
    std::optional<Item> arrive(Item item)
    {
        if (shown_) {
            if (!(*shown_ == item) && !waitingIndex_.contains(&item)) {
                waiting_.push_back(std::move(item));
                waitingIndex_.insert(&waiting_.back());
            }
            return std::nullopt;
        }
        shown_ = std::move(item);
        position_ = 1;
        return shown_;
    }

    // The shown item was dealt with: the next one to show, or none when none
    // waits (the round ends).
    std::optional<Item> next()
    {
        if (waiting_.empty()) {
            shown_.reset();
            position_ = 0;
            waitingIndex_ = {}; // a flood's buckets are not kept for the next round
            return std::nullopt;
        }
        waitingIndex_.erase(&waiting_.front());
        shown_ = std::move(waiting_.front());
        waiting_.pop_front();
        ++position_;
        return shown_;
    }

    // Drops the waiting items `withdrawn` holds true for (the shown one stays);
    // true when one was dropped.
    template <typename Predicate>
    bool withdraw(Predicate withdrawn)
    {
        bool dropped = false;
        for (auto item = waiting_.begin(); item != waiting_.end();) {
            if (!withdrawn(std::as_const(*item))) {
                ++item;
                continue;
            }
            waitingIndex_.erase(&*item);
            item = waiting_.erase(item);
            dropped = true;
        }
        return dropped;
    }

    const std::optional<Item>& shown() const { return shown_; }
    // The shown item's place in its round, from 1, and the round's item count.
    std::size_t position() const { return position_; }
    std::size_t count() const { return position_ + waiting_.size(); }

private:
    struct PointeeHash {
        std::size_t operator()(const Item* item) const { return std::hash<Item>()(*item); }
    };
    struct PointeeEqual {
        bool operator()(const Item* left, const Item* right) const { return *left == *right; }
    };

    std::optional<Item> shown_;
    std::list<Item> waiting_;
    std::unordered_set<const Item*, PointeeHash, PointeeEqual> waitingIndex_; // the items of waiting_
    std::size_t position_ = 0;
};
