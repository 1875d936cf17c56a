#pragma once
// gameMode to the per-frame handler of that mode: one row per mode, all
// rows written in one place (GameSystem's constructor).

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vn {

class ModeTable {
public:
    using Handler = std::function<void()>;
    struct Row {
        int mode;
        const char* name;
        Handler handler;  // empty: the mode has nothing to run
    };

    ModeTable(std::initializer_list<Row> rows) : rows_(rows) {}

    const Row* Find(int mode) const {
        for (const Row& r : rows_) {
            if (r.mode == mode) return &r;
        }
        return nullptr;
    }
    const Row* FindByName(std::string_view name) const {
        for (const Row& r : rows_) {
            if (name == r.name) return &r;
        }
        return nullptr;
    }
    // The rows' names, comma-separated.
    std::string Names() const {
        std::string out;
        for (const Row& r : rows_) out += (out.empty() ? "" : ", ") + std::string(r.name);
        return out;
    }
    // Runs the row of mode; a mode outside the table runs nothing.
    void Run(int mode) const {
        const Row* row = Find(mode);
        if (row != nullptr && row->handler) row->handler();
    }
    // Puts another handler in a row (tests watch a mode through this);
    // false for a mode outside the table.
    bool Replace(int mode, Handler handler) {
        for (Row& r : rows_) {
            if (r.mode == mode) {
                r.handler = std::move(handler);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Row> rows_;
};

}  // namespace vn
