/*
 * Keeps decoded pictures under string keys within a byte budget, newest first. Put evicts from the
 * far end until the new picture fits, and Take hands a picture out and forgets it. Every picture
 * that leaves through replacement, eviction or refusal gives its pixel vector to the optional
 * dropped callback.
 */
#include "engine/graphics/PictureCache.h"

#include <iterator>

namespace vn {

std::list<PictureCache::Entry>::iterator PictureCache::Find(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) return it;
    }
    return entries_.end();
}

void PictureCache::Put(const std::string& key, RbpPicture&& picture,
                       const std::function<void(std::vector<uint8_t>&&)>& dropped) {
    // A key already present is dropped first, so its bytes are never counted twice.
    if (const auto it = Find(key); it != entries_.end()) Drop(it, dropped);
    const size_t size = picture.pixels.size();
    // A picture bigger than the whole budget is never stored, and its pixels go straight to
    // dropped.
    if (size > budget_) {
        if (dropped) dropped(std::move(picture.pixels));
        return;
    }
    while (bytes_ + size > budget_) Drop(std::prev(entries_.end()), dropped);
    entries_.push_front({key, std::move(picture)});
    bytes_ += size;
}

std::optional<RbpPicture> PictureCache::Take(const std::string& key) {
    const auto it = Find(key);
    if (it == entries_.end()) return std::nullopt;
    bytes_ -= it->picture.pixels.size();
    std::optional<RbpPicture> picture(std::move(it->picture));
    entries_.erase(it);
    return picture;
}

bool PictureCache::Contains(const std::string& key) const {
    for (const Entry& e : entries_) {
        if (e.key == key) return true;
    }
    return false;
}

void PictureCache::Clear() {
    entries_.clear();
    bytes_ = 0;
}

void PictureCache::Drop(std::list<Entry>::iterator it, const std::function<void(std::vector<uint8_t>&&)>& dropped) {
    bytes_ -= it->picture.pixels.size();
    if (dropped) dropped(std::move(it->picture.pixels));
    entries_.erase(it);
}

std::string PictureCache::Key(const std::string& archivePath, const std::string& entryName, uint32_t tint) {
    // Neither path nor name holds a zero byte, so the parts cannot run together.
    std::string key = archivePath;
    key += '\0';
    key += entryName;
    key += '\0';
    key += std::to_string(tint);
    return key;
}

}  // namespace vn
