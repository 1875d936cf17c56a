#pragma once
// Decoded pictures kept for their next load: a skipped story shows the same
// faces and stands again and again, and each load would otherwise expand
// and decode the entry anew. The least recently used go first, so that the
// pictures kept never hold more than the budget's bytes of pixels.

#include <cstddef>
#include <list>
#include <string>

#include "formats/rbp/RbpDecoder.h"

namespace vn {

class PictureCache {
public:
    explicit PictureCache(size_t budgetBytes) : budget_(budgetBytes) {}

    // The picture kept under key, now the most recently used; null when none is.
    const RbpPicture* Find(const std::string& key);
    // Keeps a copy of picture under key (replacing one kept before); one
    // larger than the budget is not kept.
    void Insert(const std::string& key, const RbpPicture& picture);
    // Whether key is kept, leaving the order alone.
    bool Contains(const std::string& key) const;
    void Clear();

    size_t Bytes() const { return bytes_; }
    size_t Count() const { return entries_.size(); }
    size_t Budget() const { return budget_; }

    // The key of an entry of an archive (or folder) with a tint.
    static std::string Key(const std::string& archivePath, const std::string& entryName, uint32_t tint);

private:
    struct Entry {
        std::string key;
        RbpPicture picture;
    };
    void Drop(std::list<Entry>::iterator it);

    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_;  // the most recently used first
};

}  // namespace vn
