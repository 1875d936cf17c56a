#pragma once
// Decoded pictures kept after their slot let go of them, for their next
// load: a skipped story shows the same faces and stands again and again,
// and each load would otherwise expand and decode the entry anew. Pictures
// move in and out whole (no copy); the least recently kept go first, so
// that the pictures kept never hold more than the budget's bytes of pixels.

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "formats/rbp/RbpDecoder.h"

namespace vn {

class PictureCache {
public:
    explicit PictureCache(size_t budgetBytes) : budget_(budgetBytes) {}

    // Keeps picture under key (replacing one kept before); one larger than
    // the budget is not kept. The pixel storage of what goes (that picture,
    // or those it makes room by dropping) is handed to dropped when given.
    void Put(const std::string& key, RbpPicture&& picture,
             const std::function<void(std::vector<uint8_t>&&)>& dropped = {});
    // The picture kept under key, no longer kept; nullopt when none is.
    std::optional<RbpPicture> Take(const std::string& key);
    // Whether key is kept.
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
    std::list<Entry>::iterator Find(const std::string& key);
    void Drop(std::list<Entry>::iterator it, const std::function<void(std::vector<uint8_t>&&)>& dropped = {});

    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_;  // the most recently kept first
};

}  // namespace vn
