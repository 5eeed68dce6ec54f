/*
 * Moves entries between two lists and a hash index that holds list iterators. Insertion, single
 * removal and clearing each change list, index and byte total together, because an iterator left
 * in the index would outlive its entry.
 */
#include "ui/kit/bake_cache.h"

namespace qdr {

BakeCache::Entry* BakeCache::_insert(Entry&& e) {
  const bool keep = e.deps & KEEP;
  List& list = keep ? _kept : _lru;
  list.push_front(std::move(e));
  const List::iterator it = list.begin();
  _index.emplace(it->hash, it);
  if (keep) {
    _kept_bytes += it->bytes;
    return &*it;
  }
  _bytes += it->bytes;
  // Oldest first, never the entry just made.
  while (_bytes > _budget && _lru.size() > 1) _drop(_lru, std::prev(_lru.end()));
  return &*it;
}

void BakeCache::_drop(List& list, List::iterator it) {
  // Several entries may share a hash, so the iterator itself tells which index row to erase. That
  // has to happen before list.erase() ends the iterator's life.
  auto [from, to] = _index.equal_range(it->hash);
  for (auto i = from; i != to; ++i)
    if (i->second == it) {
      _index.erase(i);
      break;
    }
  (it->deps & KEEP ? _kept_bytes : _bytes) -= it->bytes;
  list.erase(it);
}

void BakeCache::invalidate(uint8_t events) {
  for (List* list : {&_lru, &_kept})
    for (auto it = list->begin(); it != list->end();) {
      auto next = std::next(it);
      if (it->deps & events) _drop(*list, it);
      it = next;
    }
}

void BakeCache::drop_larger(int64_t bytes) {
  for (auto it = _lru.begin(); it != _lru.end();) {
    auto next = std::next(it);
    if (it->bytes >= bytes) _drop(_lru, it);
    it = next;
  }
}

void BakeCache::clear() {
  _index.clear();
  _lru.clear();
  _kept.clear();
  _bytes = 0;
  _kept_bytes = 0;
}

}  // namespace qdr
