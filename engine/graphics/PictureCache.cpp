#include "engine/graphics/PictureCache.h"

#include <iterator>

namespace vn {

const RbpPicture* PictureCache::Find(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key != key) continue;
        entries_.splice(entries_.begin(), entries_, it);
        return &entries_.front().picture;
    }
    return nullptr;
}

void PictureCache::Insert(const std::string& key, const RbpPicture& picture) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            Drop(it);
            break;
        }
    }
    const size_t size = picture.pixels.size();
    if (size > budget_) return;
    while (bytes_ + size > budget_) Drop(std::prev(entries_.end()));
    entries_.push_front({key, picture});
    bytes_ += size;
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

void PictureCache::Drop(std::list<Entry>::iterator it) {
    bytes_ -= it->picture.pixels.size();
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
