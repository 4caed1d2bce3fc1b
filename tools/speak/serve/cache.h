// A map that keeps the values used most recently, up to a total cost: the
// least recently used go first when a new one would pass the bound. Its
// find/end/emplace read as std::map's; not safe for concurrent use.
#ifndef TOOLS_SPEAK_SERVE_CACHE_H_
#define TOOLS_SPEAK_SERVE_CACHE_H_

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace dutch::speak::serve {

// `Cost` gives the cost of a value: `std::size_t operator()(const Value&)`.
template <typename Key, typename Value, typename Cost>
class LruCache {
 public:
  using Entry = std::pair<const Key, Value>;
  using iterator = typename std::list<Entry>::iterator;

  explicit LruCache(std::size_t max_cost) : max_cost_(max_cost) {}

  // The entry of `key`, now the most recently used, or end().
  iterator find(const Key& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return end();
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second;
  }
  iterator end() { return entries_.end(); }

  // Adds `value` under `key` unless the key is there already; either way
  // the key's entry becomes the most recently used and is returned. Older
  // entries are dropped while the total passes the bound (the new one
  // always stays).
  std::pair<iterator, bool> emplace(const Key& key, Value value) {
    if (iterator found = find(key); found != end()) return {found, false};
    cost_ += Cost()(value);
    entries_.emplace_front(key, std::move(value));
    index_.emplace(key, entries_.begin());
    while (cost_ > max_cost_ && entries_.size() > 1) {
      const Entry& last = entries_.back();
      cost_ -= Cost()(last.second);
      index_.erase(last.first);
      entries_.pop_back();
    }
    return {entries_.begin(), true};
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t cost() const { return cost_; }

 private:
  std::size_t max_cost_;
  std::size_t cost_ = 0;
  std::list<Entry> entries_;  // the most recently used first
  std::map<Key, iterator> index_;
};

}  // namespace dutch::speak::serve

#endif  // TOOLS_SPEAK_SERVE_CACHE_H_
