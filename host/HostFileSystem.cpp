/*
 * Implements FileSystem on the host. Each call first maps the program's path through HostPath:
 * Shift-JIS separators become slashes, the text becomes UTF-8, and ResolveCase replaces each
 * component missing as written by a folder entry equal to it up to ASCII case. Reads open the file
 * per call and use pread. Create hands out a HostOutputFile that owns its descriptor until Close
 * or destruction. InternalPath maps command-line paths the other way.
 */
#include "host/HostFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "formats/text/ShiftJis.h"
#include "host/Cp932.h"

namespace vn {

namespace {

bool Exists(const std::string& p) {
    struct stat st;
    // lstat does not follow a link, so a dangling symbolic link still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

bool EqualsFoldingAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fa = static_cast<unsigned char>(a[i]), fb = static_cast<unsigned char>(b[i]);
        if (fa >= 'a' && fa <= 'z') fa -= 32;
        if (fb >= 'a' && fb <= 'z') fb -= 32;
        if (fa != fb) return false;
    }
    return true;
}

// The entry of folder whose name equals name up to ASCII case, else name.
std::string MatchComponent(const std::string& folder, const std::string& name) {
    // An exact match, ".", and ".." are used as written. Otherwise the first entry readdir returns
    // that matches up to ASCII case wins. With no match the name is kept, so a file can still be
    // created under it.
    if (name == "." || name == ".." || Exists(folder + name)) return name;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return name;
    std::string found = name;
    while (dirent* e = ::readdir(dir)) {
        if (EqualsFoldingAscii(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string ResolveCase(const std::string& path) {
    if (path.empty() || Exists(path)) return path;
    std::string out;
    size_t i = 0;
    if (path[0] == '/') {
        out = "/";
        i = 1;
    }
    // The loop runs one step past the end so the last component is handled. Empty parts from "//"
    // add nothing, but their slash is kept. E.g. ".../data/SAVE/Save000.DAT" becomes
    // ".../Data/Save/save000.dat", each component looked up in the folder already resolved.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        const std::string part = path.substr(i, j - i);
        if (!part.empty()) out += MatchComponent(out, part);
        if (j < path.size()) out += '/';
        i = j + 1;
    }
    return out;
}

class HostOutputFile : public OutputFile {
public:
    explicit HostOutputFile(int fd) : fd_(fd) {}
    // The descriptor is closed on destruction too; only an explicit Close lets the caller see
    // whether closing worked.
    ~HostOutputFile() override { Close(); }
    bool Write(std::span<const uint8_t> bytes) override {
        return fd_ >= 0 && WriteAll(bytes, [&](const uint8_t* p, size_t n) { return ::write(fd_, p, n); });
    }
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        if (fd_ < 0) return false;
        uint64_t at = offset;
        // pwrite leaves the file position alone. The offset advances past each partial write so
        // the rest lands after it.
        return WriteAll(bytes, [&](const uint8_t* p, size_t n) {
            const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(at));
            if (w > 0) at += static_cast<uint64_t>(w);
            return w;
        });
    }
    bool Close() override {
        // A second Close returns the first one's result without closing again.
        if (fd_ < 0) return closedOk_;
        closedOk_ = ::close(fd_) == 0;
        fd_ = -1;
        return closedOk_;
    }

private:
    template <class Fn>
    static bool WriteAll(std::span<const uint8_t> bytes, Fn write) {
        const uint8_t* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            const ssize_t w = write(p, left);
            // An interrupted call is retried. A zero-byte or failed write stops with false, and a
            // partial one continues with the rest.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            left -= static_cast<size_t>(w);
        }
        return true;
    }
    int fd_;
    bool closedOk_ = false;
};

}  // namespace

std::optional<std::string> HostFileSystem::HostPath(const char* path) {
    // Only a backslash that is a character of its own is a separator; the
    // second byte of a two-byte character may be 0x5C too.
    std::string slashed;
    for (const char* p = path; *p != '\0'; ++p) {
        // A lead byte at the very end is copied alone and then fails the conversion, so the whole
        // path gives nullopt.
        if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
            slashed += *p++;
            slashed += *p;
        } else {
            slashed += (*p == '\\') ? '/' : *p;
        }
    }
    auto utf8 = Cp932ToUtf8(slashed);
    if (!utf8) return std::nullopt;
    return ResolveCase(*utf8);
}

int64_t HostFileSystem::FileSize(const char* path) {
    auto host = HostPath(path);
    struct stat st;
    // Missing paths, unconvertible paths and non-regular files such as folders all give -1.
    if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t HostFileSystem::ReadAt(const char* path, uint64_t offset, std::span<uint8_t> dest) {
    auto host = HostPath(path);
    if (!host) return -1;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < dest.size()) {
        const ssize_t r = ::pread(fd, dest.data() + done, dest.size() - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        // A short count means end of file or a read error. Reading at or past the end gives 0, and
        // only an unopenable path gives -1.
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    ::close(fd);
    return static_cast<int64_t>(done);
}

std::unique_ptr<OutputFile> HostFileSystem::Create(const char* path) {
    auto host = HostPath(path);
    if (!host) return nullptr;
    const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<HostOutputFile>(fd);
}

bool HostFileSystem::CreateFolder(const char* path) {
    auto host = HostPath(path);
    if (!host) return false;
    struct stat st;
    // An existing folder counts as success, an existing file as failure. Only the last component
    // is made, not its parents.
    if (::stat(host->c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(host->c_str(), 0755) == 0;
}

bool HostFileSystem::FileExists(const char* path) {
    auto host = HostPath(path);
    return host && Exists(*host);
}

std::optional<std::string> InternalPath(const std::string& utf8Path) {
    auto cp932 = Utf8ToCp932(utf8Path);
    if (!cp932) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < cp932->size(); ++i) {
        const char c = (*cp932)[i];
        // A trail byte is copied untouched, so only a slash standing as a character of its own
        // becomes a backslash.
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < cp932->size()) {
            out += c;
            out += (*cp932)[++i];
        } else {
            out += (c == '/') ? '\\' : c;
        }
    }
    return out;
}

}  // namespace vn
